import { DialogCloseProvider } from "@/components/dialogs/dialog-close-context";
import { ExitFlowDialog } from "@/components/dialogs/exit-flow-dialog";
import { Button } from "@/components/ui/button";
import { DialogTrigger } from "@/components/ui/dialog";
import { trackLogCancelSubscriptionClicked } from "@/services/analytics-service";
import { usePaymentSubscriptionsQuery } from "@/services/subscription-service";
import { MobilePlanCard } from "./mobile-plan-card";
import { isCanceled } from "./plan-rules";
import { StripePlanCard } from "./stripe-plan-card";

export function YourPlanCard() {
  const summary = usePaymentSubscriptionsQuery();
  const stripe = summary.data?.stripe_subscription ?? null;
  const mobile = summary.data?.revenue_cat_subscription ?? null;
  const stripeRunning = !!stripe && !isCanceled(stripe.status);
  // Someone who pays only in a store sees no web card.
  const showStripeCard = !(summary.data && !stripe && mobile);

  return (
    <section aria-labelledby="your-plan" className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-3">
        <h2 id="your-plan" className="text-xl font-semibold">
          Your plan
        </h2>
        {/* The dialog outlives the button: a cancellation removes the button
            while the dialog still shows its confirmation. */}
        <DialogCloseProvider>
          {stripeRunning && (
            <DialogTrigger asChild>
              <Button
                variant="ghost"
                className="rounded-full bg-[#D43C31]/10 text-[#D43C31] hover:bg-[#D43C31]/20 hover:text-[#D43C31]"
                onClick={() => trackLogCancelSubscriptionClicked()}
              >
                Cancel Subscription
              </Button>
            </DialogTrigger>
          )}
          <ExitFlowDialog isDeleteAccount={false} />
        </DialogCloseProvider>
      </div>
      {showStripeCard && <StripePlanCard summary={summary} />}
      {mobile && (
        <>
          {stripe && <h3 className="text-lg font-semibold">Your mobile plan</h3>}
          <MobilePlanCard record={mobile} error={summary.isError ? summary.error : null} alsoOnWeb={stripeRunning} />
        </>
      )}
    </section>
  );
}
