import type { ReactNode } from "react";
import { AudioLoadContext, defaultAudioLoader } from "@/hooks/use-audio-load";
import { audioPlayer } from "@/lib/audio-player";
import { useTrackPlayTime } from "@/services/listen-session-service";

export function AudioLoadProvider({ children }: { children: ReactNode }) {
  useTrackPlayTime(audioPlayer);
  return <AudioLoadContext.Provider value={defaultAudioLoader}>{children}</AudioLoadContext.Provider>;
}
