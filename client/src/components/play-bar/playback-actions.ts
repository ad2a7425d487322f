import { toast } from "sonner";
import { audioPlayer } from "@/lib/audio-player";
import { clamp } from "@/lib/audio-utils";
import { flatChildren, isFirstChapter, stepChapter } from "@/lib/playback/chapters";
import {
  trackLogPlaybackControlsInteraction,
  trackLogSetPlaybackSpeed,
  trackLogSetVolume,
} from "@/services/analytics-service";
import type { AudioLoader } from "@/services/playback-service";
import { useAudioPrefs, useAudioStore } from "@/stores/audio-store";

export const MIN_PLAYBACK_RATE = 0.05;
export const MAX_PLAYBACK_RATE = 4.0;
export const PLAYBACK_RATE_STEP = 0.05;

/** Stores and applies a rate within the menu's limits; reports the rate as asked. */
export function setPlaybackRate(requested: number): void {
  const rate = clamp(requested, MIN_PLAYBACK_RATE, MAX_PLAYBACK_RATE);
  useAudioPrefs.getState().setPlaybackRate(rate);
  audioPlayer.setRate(rate);
  trackLogSetPlaybackSpeed(requested);
}

export function setVolume(requested: number): void {
  const volume = clamp(requested, 0, 1);
  audioPlayer.setVolume(volume);
  useAudioPrefs.getState().setVolume(volume);
  trackLogSetVolume(volume);
}

export function togglePlayPause(): void {
  trackLogPlaybackControlsInteraction(audioPlayer.getState().playing ? "pause" : "play");
  audioPlayer.togglePlayPause();
}

/** Previous or next chapter in the flat order; ignores shuffle and always plays. */
export function skipChapter(direction: "previous" | "next", loader: AudioLoader): void {
  trackLogPlaybackControlsInteraction(direction === "previous" ? "skip_back" : "skip_forward");
  const { audioItem, chapter } = useAudioStore.getState();
  if (!audioItem || !chapter) {
    toast.info("No audio loaded");
    return;
  }
  const chapters = flatChildren(audioItem.audioConversion.chapters);
  if (direction === "previous") {
    if (isFirstChapter(chapters, chapter)) {
      toast.info("No previous chapter");
      return;
    }
    // Before a chapter missing from the tree there is nothing: the loader then starts the first.
    loader.loadAudio(audioItem, stepChapter(chapters, chapter, -1));
  } else {
    const next = stepChapter(chapters, chapter, 1);
    if (!next) {
      toast.info("No next chapter");
      return;
    }
    loader.loadAudio(audioItem, next);
  }
}

/** Speed label of the bar: "1.0" for exactly 1, two decimals otherwise. */
export function playbackRateLabel(rate: number): string {
  return rate === 1 ? "1.0" : rate.toFixed(2);
}
