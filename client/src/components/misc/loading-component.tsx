import { Spinner } from "@/components/ui/spinner";
import { cn } from "@/lib/utils";

/** Fills its parent with a centred spinner. */
export function LoadingComponent({ className, spinnerClassName }: { className?: string; spinnerClassName?: string }) {
  return (
    <div role="status" aria-label="Loading" className={cn("flex h-full w-full items-center justify-center", className)}>
      <Spinner className={spinnerClassName} />
    </div>
  );
}
