import { useNavigate } from "@tanstack/react-router";
import { createContext, useCallback, useContext, useEffect, useRef, type ReactNode } from "react";
import { audioPlayer, type AudioPlayer } from "@/lib/audio-player";
import {
  chapterAudioUrl,
  clamp,
  DEFAULT_TITLE,
  flatChildren,
  getAudioUrl,
  isChapterBased,
} from "@/lib/audio-utils";
import { logger } from "@/lib/logger";
import type { AudioItemDTO, ChapterDTO } from "@/services/api/records";
import {
  trackLogStartedPlayingAudio,
  trackLogStoppedPlayingAudio,
} from "@/services/analytics-service";
import { useAudioPlayerState, useAudioPrefs, useAudioStore } from "@/stores/audio-store";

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
    const index = chapters.findIndex((c) => c.chapter_id === chapter.chapter_id);
    if (!shuffle && index === chapters.length - 1) {
      logger.log("Last chapter, not playing next chapter");
      return;
    }
    const nextIndex = shuffle ? Math.floor(random() * chapters.length) : index + 1;
    const next = chapters[nextIndex];
    if (!next) return;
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

/* Listen sessions: one stretch of playback at one rate. */

interface ListenSession {
  audioItem: AudioItemDTO;
  chapter: ChapterDTO | undefined;
  sessionId: string;
  startMs: number;
  rate: number;
}

export interface PlaybackSnapshot {
  playing: boolean;
  rate: number;
  duration: number;
  position: number;
  audioItem: AudioItemDTO | undefined;
  chapter: ChapterDTO | undefined;
}

export class PlayTimeTracker {
  private session: ListenSession | null = null;

  constructor(
    private readonly now: () => number = Date.now,
    private readonly newId: () => string = () => crypto.randomUUID(),
  ) {}

  evaluate(snapshot: PlaybackSnapshot): void {
    if (snapshot.playing && !this.session) {
      this.start(snapshot);
    } else if (!snapshot.playing && this.session) {
      this.end();
    } else if (this.session && snapshot.playing && snapshot.rate !== this.session.rate) {
      this.end();
      this.start(snapshot);
    }
  }

  private start(snapshot: PlaybackSnapshot): void {
    if (!snapshot.audioItem) {
      logger.error("No audio item found, cannot start play time session");
      return;
    }
    if (!snapshot.playing) {
      logger.error("Audio is not playing, cannot start play time session");
      return;
    }
    const session: ListenSession = {
      audioItem: snapshot.audioItem,
      chapter: snapshot.chapter,
      sessionId: this.newId(),
      startMs: this.now(),
      rate: snapshot.rate,
    };
    this.session = session;
    trackLogStartedPlayingAudio({
      audio_item_id: session.audioItem.audioConversionID,
      chapter_id: session.chapter?.chapter_id,
      chapter_title: session.chapter?.title,
      listen_session_id: session.sessionId,
      playback_rate: snapshot.rate,
      audio_duration: snapshot.duration,
      starting_position: snapshot.position,
    });
  }

  private end(): void {
    const session = this.session;
    if (!session) {
      logger.error("No session details found, cannot end play time session");
      return;
    }
    const realSec = (this.now() - session.startMs) / 1000;
    trackLogStoppedPlayingAudio({
      audio_item_id: session.audioItem.audioConversionID,
      chapter_id: session.chapter?.chapter_id,
      listen_session_id: session.sessionId,
      playback_rate: session.rate,
      real_world_duration_sec: realSec,
      rate_modified_duration_sec: realSec * session.rate,
    });
    this.session = null;
  }
}

function useTrackPlayTime(player: AudioPlayer): void {
  const tracker = useRef<PlayTimeTracker | null>(null);
  tracker.current ??= new PlayTimeTracker();
  const playing = useAudioPlayerState((s) => s.playing);
  const rate = useAudioPlayerState((s) => s.rate);
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  useEffect(() => {
    const { duration } = player.getState();
    tracker.current!.evaluate({
      playing,
      rate,
      duration,
      position: player.getPosition(),
      audioItem,
      chapter,
    });
  }, [player, playing, rate, audioItem, chapter]);
}

/* The loader as views reach it. */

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
      const selected =
        chapter ??
        (isChapterBased(audioItem) ? flatChildren(audioItem.audioConversion.chapters)[0] : undefined);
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
