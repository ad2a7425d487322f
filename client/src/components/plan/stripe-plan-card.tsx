import type { UseQueryResult } from "@tanstack/react-query";
import type { PaymentDetailsDTO, SubscriptionSummaryDTO } from "@/contract/records";
import { usePaymentDetailsQuery } from "@/services/subscription-service";
import { DetailRow, PlaceholderBar, PlanCardShell, PlanPrice, SummaryError } from "./plan-card-parts";
import { isCanceled, stripePlanDisplay } from "./plan-rules";

function NextPayment({ details, stopped }: { details: UseQueryResult<PaymentDetailsDTO>; stopped: boolean }) {
  if (details.isPending || details.isError) {
    return (
      <DetailRow label="Next payment">
        <PlaceholderBar />
      </DetailRow>
    );
  }
  if (details.data.status !== "success") return null;
  return <DetailRow label="Next payment">{stopped ? "NA" : details.data.nextPaymentDate}</DetailRow>;
}

export function StripePlanCard({ summary }: { summary: UseQueryResult<SubscriptionSummaryDTO> }) {
  const details = usePaymentDetailsQuery();
  const record = summary.data?.stripe_subscription ?? null;

  let left;
  if (summary.isError) left = <SummaryError error={summary.error} />;
  else if (summary.isPending) left = <PlaceholderBar />;
  else left = <PlanPrice plan={stripePlanDisplay(record)} />;

  return (
    <PlanCardShell
      left={left}
      right={
        <>
          <NextPayment details={details} stopped={!record || isCanceled(record.status)} />
          {record && <DetailRow label="Status">{record.status}</DetailRow>}
        </>
      }
    />
  );
}
