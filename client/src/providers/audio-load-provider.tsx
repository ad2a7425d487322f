import { createContext, useContext, type ReactNode } from "react";
import { audioPlayer } from "@/lib/audio-player";
import { useTrackPlayTime } from "@/services/listen-session-service";
import { createAudioLoader, type AudioLoader } from "@/services/playback-service";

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
