import { useNavigate } from "@tanstack/react-router";
import { useCallback } from "react";
import { firstChapter } from "@/lib/playback/chapters";
import { useAudioLoad } from "@/hooks/use-audio-load";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";

export function ensureAudioItem(audioItem: AudioItemDTO | null | undefined): AudioItemDTO {
  if (!audioItem) throw new Error("Audio item is null");
  return audioItem;
}

/** Opens an item in the read-along view, starting it unless it is already the current one. */
export function useLoadAudioAndNavigate(): (audioItem: AudioItemDTO, chapter?: ChapterDTO | null) => void {
  const { loadAudio } = useAudioLoad();
  const navigate = useNavigate();
  return useCallback(
    (audioItem, chapter) => {
      const selected = chapter ?? firstChapter(audioItem);
      const current = useAudioStore.getState().audioItem;
      if (!current || current.audioConversionID !== audioItem.audioConversionID) {
        loadAudio(audioItem, selected, { autoplay: true });
      }
      void navigate({
        to: "/readalong/$audioId/$chapterId",
        params: { audioId: audioItem.audioConversionID, chapterId: selected?.chapter_id ?? "" },
      });
    },
    [loadAudio, navigate],
  );
}
