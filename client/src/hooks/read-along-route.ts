import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { toast } from "sonner";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { ensureInBackground } from "@/lib/query-client";
import { findChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { audioItemQueryOptions, chapterDetailsQueryOptions } from "@/services/audio-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore, useUserToken } from "@/stores/user-store";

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

/** Loads the item named by the address when nothing is current, and keeps the address current. */
export function useReadAlongRoute(audioId: string, chapterId: string) {
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  const { token } = useUserToken();
  const { loadAudio } = useAudioLoad();
  const queryClient = useQueryClient();
  const navigate = useNavigate();

  useEffect(() => {
    const decision = restoreDecision(audioItem, chapter, audioId);
    if (decision === "none") return;
    if (decision === "home") {
      logger.log("No playing audio and no audioId in route. Navigating to /.");
      void navigate({ to: "/" });
      return;
    }
    logger.log(`Fetching audio item from route param ${audioId}`);
    // Not cancelled when the view closes: a late answer still loads its item.
    queryClient
      .fetchQuery(audioItemQueryOptions(token, audioId))
      .then((item) => {
        const found = findChapter(item, chapterId);
        logger.log(`Loading audio from route param ${audioId}`);
        loadAudio(item, found, { autoplay: false });
      })
      .catch((error: unknown) => {
        logger.error("Error loading audio item from route param", error);
        toast.error(ApiException.getErrorMessage(error, "Error loading audio item"));
        void navigate({ to: "/" });
      });
  }, [audioItem, chapter, audioId, chapterId, token, loadAudio, queryClient, navigate]);

  const itemId = audioItem?.audioConversionID;
  const currentChapterId = chapter?.chapter_id;
  useEffect(() => {
    if (itemId === undefined || currentChapterId === undefined) return;
    if (itemId === audioId && currentChapterId === chapterId) return;
    logger.log(`Updating route to /readalong/${itemId}/${currentChapterId}`);
    // The address follows the player without a new history entry.
    void navigate({
      to: "/readalong/$audioId/$chapterId",
      params: { audioId: itemId, chapterId: currentChapterId },
      replace: true,
    });
  }, [itemId, currentChapterId, audioId, chapterId, navigate]);
}
