import type { AudioPlayer } from "@/lib/audio-player";
import { chapterAudioUrl, clamp, DEFAULT_TITLE, getAudioUrl } from "@/lib/audio-utils";
import { logger } from "@/lib/logger";
import { flatChildren, randomChapter, stepChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { useAudioPrefs, useAudioStore } from "@/stores/audio-store";

export interface LoadAudioOptions {
  autoplay?: boolean;
}

export interface AudioLoader {
  loadAudio: (audioItem: AudioItemDTO, chapter?: ChapterDTO | null, options?: LoadAudioOptions) => void;
}

export interface AudioLoaderDeps {
  player: AudioPlayer;
  /** Runs the end handling on a later pass of the UI loop. */
  defer?: (fn: () => void) => void;
  /** Uniform in [0, 1); shuffle's source. */
  random?: () => number;
}

export function createAudioLoader({
  player,
  defer = (fn) => setTimeout(fn, 0),
  random = Math.random,
}: AudioLoaderDeps): AudioLoader {
  // Reads the store when it runs, not when the sound was loaded: the user may
  // have switched shuffle or looping since.
  const handleEnd = () => {
    if (player.getState().looping) return;
    const { audioItem, chapter, shuffle, setChapter } = useAudioStore.getState();
    if (!audioItem) {
      logger.log("No audio item, not playing next chapter");
      return;
    }
    logger.log("Finished playing " + (audioItem.title ?? DEFAULT_TITLE));
    if (!chapter) {
      logger.log("No chapter selected, not playing next chapter");
      return;
    }
    const chapters = flatChildren(audioItem.audioConversion.chapters);
    const next = shuffle ? randomChapter(chapters, random) : stepChapter(chapters, chapter, 1);
    if (!next) {
      if (!shuffle) logger.log("Last chapter, not playing next chapter");
      return;
    }
    setChapter(next);
    const { playbackRate, volume } = useAudioPrefs.getState();
    player.load(chapterAudioUrl(next), {
      autoplay: true,
      html5: true,
      rate: playbackRate,
      volume,
      onEnd: () => defer(handleEnd),
    });
  };

  const loadAudio: AudioLoader["loadAudio"] = (audioItem, chapter, options) => {
    try {
      const url = getAudioUrl(audioItem, chapter);
      const { playbackRate, volume } = useAudioPrefs.getState();
      player.load(url, {
        autoplay: options?.autoplay ?? true,
        html5: true,
        rate: clamp(playbackRate, 0.01, 16),
        volume: clamp(volume, 0, 1),
        onEnd: () => {
          logger.log("Audio ended");
          defer(handleEnd);
        },
      });
      useAudioStore.getState().setAudioItem(audioItem, chapter);
    } catch (error) {
      logger.error("Error while loading audio", error);
      useAudioStore.getState().setAudioItem(undefined);
    }
  };

  return { loadAudio };
}
