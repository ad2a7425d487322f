import { useEffect, type ReactNode } from "react";
import { toast } from "sonner";
import { AudioLoadContext, defaultAudioLoader } from "@/hooks/use-audio-load";
import { audioPlayer, type AudioPlayer } from "@/lib/audio-player";
import type { PlayerErrorKind } from "@/lib/player-base";
import { useTrackPlayTime } from "@/services/listen-session-service";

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
  return <AudioLoadContext.Provider value={defaultAudioLoader}>{children}</AudioLoadContext.Provider>;
}
