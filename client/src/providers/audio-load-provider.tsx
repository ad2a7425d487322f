import { createContext, useContext, useEffect, type ReactNode } from "react";
import { toast } from "sonner";
import { audioPlayer, type AudioPlayer, type PlayerErrorKind } from "@/lib/audio-player";
import { useTrackPlayTime } from "@/services/listen-session-service";
import { createAudioLoader, type AudioLoader } from "@/services/playback-service";

// The one loader over the one player, handed to views through context so
// tests can give them another.

const defaultLoader = createAudioLoader({ player: audioPlayer });

export const AudioLoadContext = createContext<AudioLoader>(defaultLoader);

export const PLAYER_ERROR_TEXTS: Record<PlayerErrorKind, string> = {
  load: "This narration could not be loaded. Its item may have been deleted: choose another one from your library.",
  play: "This narration could not be played. Press play to try again.",
  stall: "This narration stopped coming through. Check that the service is running, then press play to try again.",
};

/** A sound the player gave up on is never a silent 00:00: the user is told. */
export function usePlayerErrorToasts(player: AudioPlayer): void {
  useEffect(() => player.onError((kind) => toast.error(PLAYER_ERROR_TEXTS[kind])), [player]);
}

export function AudioLoadProvider({ children }: { children: ReactNode }) {
  useTrackPlayTime(audioPlayer);
  usePlayerErrorToasts(audioPlayer);
  return <AudioLoadContext.Provider value={defaultLoader}>{children}</AudioLoadContext.Provider>;
}

export function useAudioLoad(): AudioLoader {
  return useContext(AudioLoadContext);
}
