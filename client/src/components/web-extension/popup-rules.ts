import { isProcessingItemStatusInProgress } from "@/lib/audio-utils";
import type { AudioConversionDTO, AudioItemDTO, ProcessingQueueItemDTO } from "@/contract/records";

/** A history entry shows the file name its address ends in, or else the address as it was sent. */
export function historyLabel(url: string | null | undefined): string {
  if (!url) return "";
  let path: string;
  try {
    path = new URL(url).pathname;
  } catch {
    return url;
  }
  const last = path.slice(path.lastIndexOf("/") + 1);
  return last.includes(".") ? last : url;
}

export const RECENT_CONVERSION_WINDOW_MS = 3_600_000;
export const UPLOAD_SUCCESS_WINDOW_MS = 120_000;
export const UPLOAD_SUCCESS_SHOWN_MS = 5_000;

/** The conversion updated last within the past hour, if any. */
export function latestConversion(
  history: readonly AudioConversionDTO[],
  nowMs: number,
): AudioConversionDTO | undefined {
  let latest: AudioConversionDTO | undefined;
  for (const conversion of history) {
    if (conversion.updated_at_ms <= nowMs - RECENT_CONVERSION_WINDOW_MS) continue;
    if (!latest || conversion.updated_at_ms > latest.updated_at_ms) latest = conversion;
  }
  return latest;
}

export interface RecentConversionInputs {
  history: readonly AudioConversionDTO[];
  nowMs: number;
  queue: readonly ProcessingQueueItemDTO[];
  library: readonly AudioItemDTO[];
  currentItem: AudioItemDTO | null;
}

export interface RecentConversionView {
  latest: AudioConversionDTO | undefined;
  /** The library item of the latest conversion, the one "Play" loads. */
  libraryItem: AudioItemDTO | undefined;
  /** What the box shows: the player's item, else the library item. */
  item: AudioItemDTO | undefined;
  title: string;
  status: string | undefined;
  inProgress: boolean;
}

/** What the recent-conversion box shows, or null when it shows nothing. */
export function recentConversionView({
  history,
  nowMs,
  queue,
  library,
  currentItem,
}: RecentConversionInputs): RecentConversionView | null {
  const latest = latestConversion(history, nowMs);
  if (!currentItem && !latest) return null;
  const queueEntry = latest ? queue.find((entry) => entry.id === latest.id) : undefined;
  const status = queueEntry?.status;
  if (status === "Error") return null;
  const libraryItem = latest ? library.find((item) => item.audioConversionID === latest.id) : undefined;
  const item = currentItem ?? libraryItem;
  const title = [item?.title, queueEntry?.title, latest?.conversionURLOriginal].find((t) => !!t) ?? "";
  return { latest, libraryItem, item, title, status, inProgress: isProcessingItemStatusInProgress(status) };
}
