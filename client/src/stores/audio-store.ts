import { useLayoutEffect, useRef, useSyncExternalStore } from "react";
import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { audioPlayer } from "@/lib/audio-player";
import type { AudioPlayerState } from "@/lib/player-base";
import { isChapterBased } from "@/lib/audio-utils";
import { firstChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";

/* Current audio: which item and chapter the one player holds. Never persisted. */

export interface AudioStoreState {
  audioItem: AudioItemDTO | undefined;
  chapter: ChapterDTO | undefined;
  shuffle: boolean;
  setAudioItem: (audioItem?: AudioItemDTO | null, chapter?: ChapterDTO | null) => void;
  setChapter: (chapter?: ChapterDTO | null) => void;
  setShuffle: (shuffle: boolean) => void;
  /** Applies a change the user made to an item to the current one, when it is that item. */
  patchAudioItem: (id: string, changes: Partial<AudioItemDTO>) => void;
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
      set({ audioItem, chapter: chapter ?? firstChapter(audioItem) });
    }
  },
  setChapter: (chapter) => set({ chapter: chapter ?? undefined }),
  setShuffle: (shuffle) => set({ shuffle }),
  // The chapter and the loaded sound stay as they are: only what is shown of the item changes.
  patchAudioItem: (id, changes) =>
    set((state) =>
      state.audioItem?.audioConversionID === id ? { audioItem: { ...state.audioItem, ...changes } } : {},
    ),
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
export function useAudioPlayerState<T>(selector?: (state: AudioPlayerState) => T): T | AudioPlayerState {
  const getSnapshot = () => {
    const state = audioPlayer.getState();
    return selector ? selector(state) : state;
  };
  return useSyncExternalStore(subscribePlayer, getSnapshot, getSnapshot);
}

/*
 * One position clock for every view: a single animation-frame loop reads the
 * player once per frame while anything listens, and tells listeners only when
 * the value moved. Views that draw per frame (the read-along marks) listen
 * imperatively; views that only show whole seconds re-render once a second,
 * so steady playback costs React nothing between those changes.
 */
type PositionListener = (seconds: number) => void;

const positionListeners = new Set<PositionListener>();
let clockFrame = 0;
let clockPosition = 0;

function clockTick() {
  clockFrame = requestAnimationFrame(clockTick);
  const position = audioPlayer.getPosition();
  if (position === clockPosition) return;
  clockPosition = position;
  for (const listener of [...positionListeners]) listener(position);
}

/** The last position read; between frames, and with nobody listening, it reads the player. */
function currentPosition(): number {
  if (clockFrame === 0) clockPosition = audioPlayer.getPosition();
  return clockPosition;
}

/** Calls `listener` with the position whenever it moves (at most once per frame). */
export function subscribeAudioPosition(listener: PositionListener): () => void {
  if (positionListeners.size === 0) {
    clockPosition = audioPlayer.getPosition();
    clockFrame = requestAnimationFrame(clockTick);
  }
  positionListeners.add(listener);
  return () => {
    positionListeners.delete(listener);
    if (positionListeners.size === 0 && clockFrame !== 0) {
      cancelAnimationFrame(clockFrame);
      clockFrame = 0;
    }
  };
}

const subscribePositionChange = (onChange: () => void) => subscribeAudioPosition(() => onChange());

/**
 * A value derived from the position; the view re-renders only when that value
 * changes, so `(s) => Math.floor(s)` costs one render a second, not one a frame.
 */
export function useAudioPosition<T>(select: (seconds: number) => T): T {
  const getSnapshot = () => select(currentPosition());
  return useSyncExternalStore(subscribePositionChange, getSnapshot, getSnapshot);
}

const identity = (seconds: number) => seconds;

/** The position in seconds, read once per display frame; re-renders only when it moves. */
export function useAudioTimeSec(): number {
  return useAudioPosition(identity);
}

/**
 * Runs `onPosition` with the position now and whenever it moves, outside
 * React's rendering: for views that update the page themselves every frame.
 */
export function useAudioPositionEffect(onPosition: PositionListener): void {
  const latest = useRef(onPosition);
  useLayoutEffect(() => {
    latest.current = onPosition;
    latest.current(currentPosition());
  }, [onPosition]);
  useLayoutEffect(() => subscribeAudioPosition((seconds) => latest.current(seconds)), []);
}
