import { firstChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, ChapterDTO, ProcessingItemStatus } from "@/contract/records";

export const DEFAULT_TITLE = "Untitled";

/** The title to show: a missing or null title falls back, an empty one stays empty. */
export function displayTitle(title: string | null | undefined): string {
  return title ?? DEFAULT_TITLE;
}

export function isChapterBased(audioItem: AudioItemDTO): boolean {
  const children = audioItem.audioConversion?.chapters?.children;
  return Array.isArray(children) && children.length > 0;
}

/** The address of a chapter's narration; the preview stands in until the full one exists. */
export function chapterAudioUrl(chapter: ChapterDTO): string {
  return chapter.audio_url ?? chapter.audio_preview_url;
}

export function getAudioUrl(audioItem: AudioItemDTO, chapter?: ChapterDTO | null): string {
  if (isChapterBased(audioItem)) {
    return chapterAudioUrl(chapter ?? firstChapter(audioItem)!);
  }
  return audioItem.audioConversion.audioURL;
}

const DURATION_KEY_PREFIX = "audio-duration-";

function durationKey(audioItem: AudioItemDTO, chapter?: ChapterDTO | null): string {
  return DURATION_KEY_PREFIX + getAudioUrl(audioItem, chapter);
}

export function setRealAudioDurationMs(
  audioItem: AudioItemDTO,
  chapter: ChapterDTO | null | undefined,
  durationMs: number,
): void {
  if (!(durationMs > 0)) return;
  localStorage.setItem(durationKey(audioItem, chapter), String(Math.round(durationMs)));
}

export function getAudioDurationMs(audioItem: AudioItemDTO, chapter?: ChapterDTO | null): number {
  const stored = localStorage.getItem(durationKey(audioItem, chapter));
  if (stored !== null) {
    const ms = Number(stored);
    if (Number.isFinite(ms)) return ms;
  }
  return chapter?.estimated_audio_ms ?? 0;
}

const STATUS_TEXT: Record<ProcessingItemStatus, string> = {
  initializing: "Initializing",
  downloadedPDF: "Downloaded PDF",
  completedExtraction: "Generating Audio",
  incomplete: "In progress",
  complete: "Completed",
  deleted: "Deleted",
  Error: "An error occurred",
  Error_Not_Enough_Credit: "Not enough credit",
};

const IN_PROGRESS: ReadonlySet<string> = new Set([
  "initializing",
  "downloadedPDF",
  "completedExtraction",
  "incomplete",
]);

export function processingItemStatusString(status: string | null | undefined): string | undefined {
  if (status == null || !Object.prototype.hasOwnProperty.call(STATUS_TEXT, status)) {
    return undefined;
  }
  return STATUS_TEXT[status as ProcessingItemStatus];
}

export function isProcessingItemStatusInProgress(status: string | null | undefined): boolean {
  return status != null && IN_PROGRESS.has(status);
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}
