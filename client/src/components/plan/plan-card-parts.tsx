import type { ReactNode } from "react";
import { ErrorComponent } from "@/components/misc/error-component";
import { Skeleton } from "@/components/ui/skeleton";
import { ApiException } from "@/lib/exceptions";
import type { PlanDisplay } from "./plan-rules";

/** A bordered card of two columns that wrap below each other on narrow windows. */
export function PlanCardShell({ left, right, footer }: { left: ReactNode; right: ReactNode; footer?: ReactNode }) {
  return (
    <div className="overflow-hidden rounded-xl border">
      <div className="flex flex-wrap">
        <div className="flex min-w-60 flex-1 flex-col justify-center gap-2 bg-slate-50 p-5">{left}</div>
        <div className="flex min-w-60 flex-1 flex-col justify-center gap-3 p-5">{right}</div>
      </div>
      {footer}
    </div>
  );
}

export function PlanPrice({ plan }: { plan: PlanDisplay }) {
  return (
    <>
      <div className="flex flex-wrap items-center gap-3">
        <span className="rounded-full bg-white px-3 py-1 text-sm font-semibold text-[#2F72FF]">{plan.label}</span>
        {plan.price && <span className="text-lg font-semibold text-[#475467]">{plan.price}</span>}
      </div>
      <p className="min-h-5 text-sm">
        {plan.perMonth && (
          <>
            <span className="text-[#079455]">{plan.perMonth}</span>{" "}
            <span className="text-gray-500">(paid annually)</span>
          </>
        )}
      </p>
    </>
  );
}

export function SummaryError({ error }: { error: unknown }) {
  return <ErrorComponent header="" message={ApiException.getErrorMessage(error)} className="p-0" />;
}

export function PlaceholderBar() {
  return <Skeleton aria-label="Loading" className="h-5 w-28" />;
}

export function DetailRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 text-sm">
      <span className="text-secondary-foreground">{label}</span>
      <span className="font-medium">{children}</span>
    </div>
  );
}
