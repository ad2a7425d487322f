import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeAudioItem, makeChapter } from "@/lib/audio-test-fixtures";
import type { FakeAudioPlayer } from "@/lib/audio-player-fake";
import { audioPlayer } from "@/lib/audio-player";
import {
  DEFAULT_AUDIO_PREFS,
  restoreAudioPrefs,
  useAudioPrefs,
  useAudioStore,
  useAudioTimeSec,
} from "@/stores/audio-store";

vi.mock("@/lib/audio-player", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/lib/audio-player")>();
  const { FakeAudioPlayer } = await import("@/lib/audio-player-fake");
  return { ...actual, audioPlayer: new FakeAudioPlayer() };
});

const KEY = "audio-prefs-storage";

describe("playback preferences", () => {
  beforeEach(() => {
    localStorage.clear();
    useAudioPrefs.setState({ ...DEFAULT_AUDIO_PREFS });
    localStorage.clear();
  });

  it("writes exactly the state members and version 0 on every change", () => {
    useAudioPrefs.getState().setPlaybackRate(1.5);
    expect(localStorage.getItem(KEY)).toBe(
      '{"state":{"playbackRate":1.5,"volume":1,"fontSize":"medium"},"version":0}',
    );
  });

  it.each([
    ["all members", { state: { playbackRate: 2, volume: 0.3, fontSize: "large" }, version: 0 }, { playbackRate: 2, volume: 0.3, fontSize: "large" }],
    ["missing members keep defaults", { state: { volume: 0.4 }, version: 0 }, { playbackRate: 1, volume: 0.4, fontSize: "medium" }],
    ["another version is ignored", { state: { playbackRate: 2, volume: 0.3, fontSize: "small" }, version: 1 }, DEFAULT_AUDIO_PREFS],
    ["unusable members are skipped", { state: { playbackRate: "fast", fontSize: "huge", volume: 0 }, version: 0 }, { playbackRate: 1, volume: 0, fontSize: "medium" }],
  ])("restores %s", (_n, stored, expected) => {
    localStorage.setItem(KEY, JSON.stringify(stored));
    restoreAudioPrefs();
    const { playbackRate, volume, fontSize } = useAudioPrefs.getState();
    expect({ playbackRate, volume, fontSize }).toEqual(expected);
  });

  it("restores defaults from text that is not JSON", () => {
    localStorage.setItem(KEY, "{nope");
    restoreAudioPrefs();
    expect(useAudioPrefs.getState().volume).toBe(1);
  });
});

describe("current audio", () => {
  const deep = makeChapter("A1");
  const top = makeChapter("A", [deep]);
  it.each([
    ["no item clears the chapter", undefined, deep, undefined],
    ["an item without chapters has none", makeAudioItem(null), deep, undefined],
    ["an empty tree has none", makeAudioItem([]), deep, undefined],
    ["the given chapter", makeAudioItem([top]), deep, "A1"],
    ["no chapter given: first top-level", makeAudioItem([top]), undefined, "A"],
  ])("%s", (_n, item, chapter, expected) => {
    useAudioStore.getState().setAudioItem(makeAudioItem([top]), top);
    useAudioStore.getState().setAudioItem(item, chapter);
    expect(useAudioStore.getState().audioItem).toBe(item);
    expect(useAudioStore.getState().chapter?.chapter_id).toBe(expected);
  });
});

describe("useAudioTimeSec", () => {
  const player = audioPlayer as FakeAudioPlayer;
  let frames: FrameRequestCallback[];

  beforeEach(() => {
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
  });
  afterEach(() => vi.unstubAllGlobals());

  const nextFrame = () => act(() => frames.shift()!(0));

  it("reads once per frame and re-renders only when the position moves", () => {
    player.load("https://a/x.mp3", { autoplay: true, html5: true, rate: 1, volume: 1, onEnd: () => {} });
    player.ready(60);
    const readSpy = vi.spyOn(player, "getPosition");
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useAudioTimeSec();
    });
    const base = renders;
    readSpy.mockClear();

    nextFrame();
    expect(readSpy).toHaveBeenCalledTimes(1);
    expect(renders).toBe(base);

    player.position = 1.25;
    nextFrame();
    expect(result.current).toBe(1.25);
    expect(renders).toBe(base + 1);

    nextFrame();
    expect(renders).toBe(base + 1);
    expect(frames).toHaveLength(1);
  });
});
