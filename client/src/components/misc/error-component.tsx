import { Button } from "@/components/ui/button";
import { cn } from "@/lib/utils";

export interface ErrorComponentProps {
  header: string;
  message?: string;
  /** Offer a "Refresh" button that reloads the whole page. */
  promptRefresh?: boolean;
  className?: string;
}

/** The shared block that views show when a load failed. */
export function ErrorComponent({ header, message, promptRefresh = false, className }: ErrorComponentProps) {
  return (
    <div
      role="alert"
      className={cn("mx-auto flex w-full max-w-[33rem] flex-col items-center gap-2 p-4 text-center", className)}
    >
      <h2 className="w-full truncate text-lg font-bold">{header}</h2>
      {message && <p className="line-clamp-2 text-sm whitespace-pre-line">{message}</p>}
      {promptRefresh && (
        <Button className="mt-2 rounded-full" onClick={() => window.location.reload()}>
          Refresh
        </Button>
      )}
    </div>
  );
}
