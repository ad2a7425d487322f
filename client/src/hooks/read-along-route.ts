import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { toast } from "sonner";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { findChapter } from "@/lib/playback/chapters";
import { restoreDecision } from "@/hooks/route-prefetch";
import { audioItemQueryOptions } from "@/services/audio-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserToken } from "@/stores/user-store";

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
