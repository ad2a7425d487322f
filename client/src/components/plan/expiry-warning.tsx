import { Icons } from "@/components/ui/icons";
import { usePaymentDetailsQuery } from "@/services/subscription-service";
import { expiryMessage, wholeDaysUntil } from "./plan-rules";

export function ExpiryWarning() {
  const details = usePaymentDetailsQuery();
  const next = details.data?.status === "success" ? details.data.nextPaymentDate : undefined;
  return (
    <div role="status" className="flex items-start gap-3 rounded-xl bg-[#D43C31] p-4 text-white">
      <Icons.warning className="size-5 shrink-0" />
      <div>
        <p className="font-semibold">Your plan</p>
        <p>{expiryMessage(wholeDaysUntil(next, Date.now()))}</p>
      </div>
    </div>
  );
}
