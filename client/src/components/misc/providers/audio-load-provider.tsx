import { useNavigate } from "@tanstack/react-router";
import { createContext, useCallback, useContext, type ReactNode } from "react";
import { audioPlayer } from "@/lib/audio-player";
import { firstChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, ChapterDTO } from "@/services/api/records";
import { useTrackPlayTime } from "@/services/listen-session-service";
import { createAudioLoader, type AudioLoader } from "@/services/playback-service";
import { useAudioStore } from "@/stores/audio-store";

// The one loader over the one player, handed to views through context so
// tests can give them another.

const defaultLoader = createAudioLoader({ player: audioPlayer });

export const AudioLoadContext = createContext<AudioLoader>(defaultLoader);

export function AudioLoadProvider({ children }: { children: ReactNode }) {
  useTrackPlayTime(audioPlayer);
  return <AudioLoadContext.Provider value={defaultLoader}>{children}</AudioLoadContext.Provider>;
}

export function useAudioLoad(): AudioLoader {
  return useContext(AudioLoadContext);
}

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
