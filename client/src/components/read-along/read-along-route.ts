import { useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { toast } from "sonner";
import { useAudioLoad } from "@/components/misc/providers/audio-load-provider";
import { flatChildren } from "@/lib/audio-utils";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import type { AudioItemDTO, ChapterDTO } from "@/services/api/records";
import { getAudioItemReq } from "@/services/audio-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

/** A fetched item is reused for this long when the address is restored. */
export const RESTORE_REUSE_MS = 120_000;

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

export const readAlongPath = (audioId: string, chapterId: string) => `/readalong/${audioId}/${chapterId}`;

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
      .fetchQuery({
        queryKey: ["getAudioItemReq", token, audioId],
        queryFn: () => getAudioItemReq(validTokenGuard(token), audioId),
        staleTime: RESTORE_REUSE_MS,
      })
      .then((item) => {
        const found = flatChildren(item.audioConversion?.chapters).find((c) => c.chapter_id === chapterId);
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
    const path = readAlongPath(itemId, currentChapterId);
    logger.log(`Updating route to ${path}`);
    // Rewrites the entry in place: no navigation, no new history entry.
    window.history.replaceState(window.history.state, "", path);
  }, [itemId, currentChapterId]);
}
