import { Icons } from "@/components/ui/icons";
import { Separator } from "@/components/ui/separator";
import type { RevenueCatSubscriptionDTO } from "@/contract/records";
import { DetailRow, PlanCardShell, PlanPrice, SummaryError } from "./plan-card-parts";
import { formatDollars, isCanceled, planLabel, storeOf, storePageUrl } from "./plan-rules";

const STORES = {
  apple: { name: "Apple Store", device: "an apple device", Logo: Icons.appleFilled },
  google: { name: "Google Play Store", device: "an android device", Logo: Icons.android },
} as const;

function StoreSection({ managementUrl, alsoOnWeb }: { managementUrl: string; alsoOnWeb: boolean }) {
  const store = STORES[storeOf(managementUrl)];
  return (
    <div className="flex flex-col gap-3 p-5 text-sm">
      <p>
        You can manage your payment method in the <span className="text-[#1570EF]">{store.name}</span>
      </p>
      <p>You linked your payment via {store.device}</p>
      {alsoOnWeb && (
        <p className="flex items-center gap-2">
          <Icons.warning className="size-4 shrink-0 text-[#D43C31]" />
          You have a mobile subscription and a web app subscription. You can cancel one of these without losing any
          features.
        </p>
      )}
      <a
        href={managementUrl}
        target="_blank"
        rel="noreferrer noopener"
        className="flex w-fit items-center gap-2 rounded-full bg-black px-4 py-2 text-white"
      >
        <store.Logo className="size-4" />
        Manage Subscription
      </a>
    </div>
  );
}

export function MobilePlanCard({
  record,
  error,
  alsoOnWeb,
}: {
  record: RevenueCatSubscriptionDTO;
  error: unknown;
  /** The user also holds a web subscription that is still running. */
  alsoOnWeb: boolean;
}) {
  const { product } = record;
  const storePage = storePageUrl(record.management_url);
  return (
    <PlanCardShell
      left={
        error ? (
          <SummaryError error={error} />
        ) : (
          <PlanPrice
            plan={{
              label: planLabel(product.default_interval_count, product.default_interval),
              price: formatDollars(product.default_amount_cents),
              perMonth: null,
            }}
          />
        )
      }
      right={
        record.status && (
          <>
            <DetailRow label="Next payment">{isCanceled(record.status) ? "NA" : record.next_payment_date}</DetailRow>
            <DetailRow label="Status">{record.status}</DetailRow>
          </>
        )
      }
      footer={
        storePage ? (
          <>
            <Separator />
            <StoreSection managementUrl={storePage} alsoOnWeb={alsoOnWeb} />
          </>
        ) : null
      }
    />
  );
}
