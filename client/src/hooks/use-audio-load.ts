import { createContext, useContext } from "react";
import { audioPlayer } from "@/lib/audio-player";
import { createAudioLoader, type AudioLoader } from "@/services/playback-service";

// The one loader over the one player, handed to views through context so
// tests can give them another. The context sits below the providers so that
// hooks can reach the loader without importing the layer above them.

export const defaultAudioLoader = createAudioLoader({ player: audioPlayer });

export const AudioLoadContext = createContext<AudioLoader>(defaultAudioLoader);

export function useAudioLoad(): AudioLoader {
  return useContext(AudioLoadContext);
}
