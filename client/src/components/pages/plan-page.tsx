import { BackButtonRow } from "@/components/misc/back-button-row";
import { ExpiryWarning } from "@/components/plan/expiry-warning";
import { MockSubscriptionChooser } from "@/components/plan/mock-subscription-chooser";
import { isCanceled } from "@/components/plan/plan-rules";
import { YourPlanCard } from "@/components/plan/your-plan-card";
import { useIsInvalidSubscription, usePaymentSubscriptionsQuery } from "@/services/subscription-service";
import { useFeatureFlag } from "@/stores/feature-flag-store";

export function PlanPage() {
  const [mockEndpoint] = useFeatureFlag("MOCK_SUBSCRIPTION_ENDPOINT");
  const summary = usePaymentSubscriptionsQuery();
  const invalid = useIsInvalidSubscription();
  const showExpiry = isCanceled(summary.data?.stripe_subscription?.status) && !invalid;

  return (
    <main aria-label="Plan" className="flex h-full min-h-0 flex-col items-center gap-4 px-6 pb-6">
      {mockEndpoint && <MockSubscriptionChooser />}
      <BackButtonRow />
      <div className="w-full max-w-[695px]">
        <h1 className="text-[32px] font-bold">Plan</h1>
      </div>
      <div className="min-h-0 w-full flex-1 overflow-y-auto">
        <div className="mx-auto flex w-full max-w-[695px] flex-col gap-8">
          <YourPlanCard />
          {showExpiry && <ExpiryWarning />}
        </div>
      </div>
    </main>
  );
}
