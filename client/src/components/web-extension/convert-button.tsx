import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";

export type ConvertState = "idle" | "pending" | "success" | "error";

const LABELS: Record<ConvertState, string> = {
  idle: "Convert to Audio",
  pending: "Sending",
  success: "Sent",
  error: "Error",
};

/** The popup's main button; its label follows the request it starts. */
export function ConvertButton({
  state,
  onClick,
  className,
}: {
  state: ConvertState;
  onClick: () => void;
  className?: string;
}) {
  return (
    <Button
      type="button"
      onClick={onClick}
      disabled={state !== "idle"}
      aria-live="polite"
      className={cn("h-11 w-full rounded-full font-bold", className)}
    >
      {LABELS[state]}
    </Button>
  );
}
