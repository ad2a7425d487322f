import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { audioPlayer, type AudioPlayerState } from "@/lib/audio-player";
import { isChapterBased } from "@/lib/audio-utils";
import type { AudioItemDTO, ChapterDTO } from "@/services/api/records";

/* Current audio: which item and chapter the one player holds. Never persisted. */

export interface AudioStoreState {
  audioItem: AudioItemDTO | undefined;
  chapter: ChapterDTO | undefined;
  shuffle: boolean;
  setAudioItem: (audioItem?: AudioItemDTO | null, chapter?: ChapterDTO | null) => void;
  setChapter: (chapter?: ChapterDTO | null) => void;
  setShuffle: (shuffle: boolean) => void;
}

export const useAudioStore = create<AudioStoreState>()((set) => ({
  audioItem: undefined,
  chapter: undefined,
  shuffle: false,
  setAudioItem: (audioItem, chapter) => {
    if (!audioItem) {
      set({ audioItem: undefined, chapter: undefined });
    } else if (!isChapterBased(audioItem)) {
      set({ audioItem, chapter: undefined });
    } else {
      set({ audioItem, chapter: chapter ?? audioItem.audioConversion.chapters!.children[0] });
    }
  },
  setChapter: (chapter) => set({ chapter: chapter ?? undefined }),
  setShuffle: (shuffle) => set({ shuffle }),
}));

/* Playback preferences, kept in local storage across restarts. */

export type FontSize = "small" | "medium" | "large";

export interface AudioPrefs {
  playbackRate: number;
  volume: number;
  fontSize: FontSize;
}

export interface AudioPrefsState extends AudioPrefs {
  setPlaybackRate: (playbackRate: number) => void;
  setVolume: (volume: number) => void;
  setFontSize: (fontSize: FontSize) => void;
}

export const AUDIO_PREFS_STORAGE_KEY = "audio-prefs-storage";
const AUDIO_PREFS_VERSION = 0;

export const DEFAULT_AUDIO_PREFS: Readonly<AudioPrefs> = Object.freeze({
  playbackRate: 1,
  volume: 1,
  fontSize: "medium",
});

const FONT_SIZES: readonly string[] = ["small", "medium", "large"];

/** Takes each stored member that has a usable value; the rest keep their defaults. */
function mergeStoredPrefs(stored: unknown, current: AudioPrefsState): AudioPrefsState {
  if (typeof stored !== "object" || stored === null) return current;
  const s = stored as Record<string, unknown>;
  const next = { ...current };
  if (typeof s.playbackRate === "number" && Number.isFinite(s.playbackRate)) {
    next.playbackRate = s.playbackRate;
  }
  if (typeof s.volume === "number" && Number.isFinite(s.volume)) next.volume = s.volume;
  if (typeof s.fontSize === "string" && FONT_SIZES.includes(s.fontSize)) {
    next.fontSize = s.fontSize as FontSize;
  }
  return next;
}

const prefsStorage: PersistStorage<AudioPrefs> = {
  getItem: (name) => {
    let value: unknown;
    try {
      const text = localStorage.getItem(name);
      if (text === null) return null;
      value = JSON.parse(text);
    } catch {
      return null;
    }
    if (typeof value !== "object" || value === null) return null;
    const stored = value as StorageValue<AudioPrefs>;
    // A value written under another layout version is ignored outright.
    if (typeof stored.version === "number" && stored.version !== AUDIO_PREFS_VERSION) return null;
    return stored;
  },
  setItem: (name, value) => localStorage.setItem(name, JSON.stringify(value)),
  removeItem: (name) => localStorage.removeItem(name),
};

export const useAudioPrefs = create<AudioPrefsState>()(
  persist(
    (set) => ({
      ...DEFAULT_AUDIO_PREFS,
      setPlaybackRate: (playbackRate) => set({ playbackRate }),
      setVolume: (volume) => set({ volume }),
      setFontSize: (fontSize) => set({ fontSize }),
    }),
    {
      name: AUDIO_PREFS_STORAGE_KEY,
      version: AUDIO_PREFS_VERSION,
      storage: prefsStorage,
      partialize: (s): AudioPrefs => ({
        playbackRate: s.playbackRate,
        volume: s.volume,
        fontSize: s.fontSize,
      }),
      merge: mergeStoredPrefs,
      // Restored explicitly during start-up, before anything is mounted.
      skipHydration: true,
    },
  ),
);

/** Reads the stored preferences once; storage is synchronous, so this completes at once. */
export function restoreAudioPrefs(): void {
  void useAudioPrefs.persist.rehydrate();
}

/* The player's state and position as views see them. */

const subscribePlayer = (listener: () => void) => audioPlayer.subscribe(listener);

export function useAudioPlayerState(): AudioPlayerState;
export function useAudioPlayerState<T>(selector: (state: AudioPlayerState) => T): T;
export function useAudioPlayerState<T>(
  selector?: (state: AudioPlayerState) => T,
): T | AudioPlayerState {
  const getSnapshot = () => {
    const state = audioPlayer.getState();
    return selector ? selector(state) : state;
  };
  return useSyncExternalStore(subscribePlayer, getSnapshot, getSnapshot);
}

/** The position in seconds, read once per display frame; re-renders only when it moves. */
export function useAudioTimeSec(): number {
  const [time, setTime] = useState(() => audioPlayer.getPosition());
  const last = useRef(time);
  useEffect(() => {
    let frame = 0;
    const tick = () => {
      const position = audioPlayer.getPosition();
      if (position !== last.current) {
        last.current = position;
        setTime(position);
      }
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, []);
  return time;
}
