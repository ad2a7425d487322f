import type { QueryClient } from "@tanstack/react-query";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { ensureInBackground } from "@/lib/query-client";
import {
  audioItemQueryOptions,
  chapterDetailsQueryOptions,
  listAudioQueryOptions,
  processingQueueQueryOptions,
} from "@/services/audio-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore } from "@/stores/user-store";

// What routes fetch before their views arrive. The route table is part of the
// entry script, so it reaches this module only through a dynamic import: the
// service calls and their answer checks come with the views that use them.

export type RestoreDecision = "none" | "home" | "fetch";

/**
 * What the read-along view does with its address. It only matters when no
 * chapter is current; an item without chapters that is already the one named
 * by the address is left as it is rather than loaded again.
 */
export function restoreDecision(
  audioItem: AudioItemDTO | undefined,
  chapter: ChapterDTO | undefined,
  audioId: string,
): RestoreDecision {
  if (audioItem && chapter) return "none";
  if (!audioId) return "home";
  if (audioItem && audioItem.audioConversionID === audioId) return "none";
  return "fetch";
}

/**
 * What the read-along route fetches before its view arrives: the item named
 * by the address when the view is going to restore it, otherwise the details
 * of the chapter the player holds, which is what the view shows.
 */
export function loadReadAlongData(queryClient: QueryClient, audioId: string): void {
  const token = useUserStore.getState().user?.token;
  const { audioItem, chapter } = useAudioStore.getState();
  if (restoreDecision(audioItem, chapter, audioId) === "fetch") {
    ensureInBackground(queryClient, audioItemQueryOptions(token, audioId));
  } else if (audioItem && chapter) {
    ensureInBackground(queryClient, chapterDetailsQueryOptions(token, audioItem.audioConversionID, chapter.chapter_id));
  }
}

/** The library and the processing queue, which the home view shows at once. */
export function loadHomeData(queryClient: QueryClient): void {
  const token = useUserStore.getState().user?.token;
  ensureInBackground(queryClient, listAudioQueryOptions(token));
  ensureInBackground(queryClient, processingQueueQueryOptions(token));
}
