import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";
import { isProcessingItemStatusInProgress, processingItemStatusString } from "@/lib/audio-utils";
import type { ProcessingQueueItemDTO } from "@/contract/records";

/** A document still being converted; it has no action. */
export function ProcessingAudioListItem({ entry }: { entry: ProcessingQueueItemDTO }) {
  const working = isProcessingItemStatusInProgress(entry.status);
  return (
    <div className="flex w-28 cursor-progress flex-col gap-1 p-1 sm:w-44" data-testid="processing-card">
      <div className="flex h-24 items-center justify-center rounded-lg bg-linear-to-r from-[#06b6d4] to-[#3b82f6] text-white">
        {working ? <Spinner className="size-10" /> : <Icons.error className="size-10" aria-label="Error" />}
      </div>
      <p className="line-clamp-2 text-sm font-medium">{entry.title ?? "Processing"}</p>
      <p className="text-xs text-secondary-foreground">{processingItemStatusString(entry.status)}</p>
      {!working && entry.error_reason && <p className="text-xs text-destructive">{entry.error_reason}</p>}
    </div>
  );
}
