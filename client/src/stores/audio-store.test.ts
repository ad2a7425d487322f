import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeAudioItem, makeChapter } from "@/test/audio-fixtures";
import type { FakeAudioPlayer } from "@/test/fake-audio-player";
import { audioPlayer } from "@/lib/audio-player";
import {
  DEFAULT_AUDIO_PREFS,
  restoreAudioPrefs,
  useAudioPrefs,
  useAudioStore,
  useAudioPosition,
  useAudioPositionEffect,
  useAudioTimeSec,
} from "@/stores/audio-store";

vi.mock("@/lib/audio-player", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/lib/audio-player")>();
  const { FakeAudioPlayer } = await import("@/test/fake-audio-player");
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
    expect(localStorage.getItem(KEY)).toBe('{"state":{"playbackRate":1.5,"volume":1,"fontSize":"medium"},"version":0}');
  });

  it.each([
    [
      "all members",
      { state: { playbackRate: 2, volume: 0.3, fontSize: "large" }, version: 0 },
      { playbackRate: 2, volume: 0.3, fontSize: "large" },
    ],
    [
      "missing members keep defaults",
      { state: { volume: 0.4 }, version: 0 },
      { playbackRate: 1, volume: 0.4, fontSize: "medium" },
    ],
    [
      "another version is ignored",
      { state: { playbackRate: 2, volume: 0.3, fontSize: "small" }, version: 1 },
      DEFAULT_AUDIO_PREFS,
    ],
    [
      "unusable members are skipped",
      { state: { playbackRate: "fast", fontSize: "huge", volume: 0 }, version: 0 },
      { playbackRate: 1, volume: 0, fontSize: "medium" },
    ],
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

describe("the position views read", () => {
  const player = audioPlayer as FakeAudioPlayer;
  let frames: Map<number, FrameRequestCallback>;
  let lastFrame = 0;

  beforeEach(() => {
    frames = new Map();
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
      frames.set(++lastFrame, cb);
      return lastFrame;
    });
    vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
    player.load("https://a/x.mp3", { autoplay: true, html5: true, rate: 1, volume: 1, onEnd: () => {} });
    player.ready(60);
  });
  afterEach(() => vi.unstubAllGlobals());

  const nextFrame = () =>
    act(() => {
      const [id, cb] = frames.entries().next().value!;
      frames.delete(id);
      cb(0);
    });

  it("reads once per frame and re-renders only when the position moves", () => {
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
    expect(frames.size).toBe(1);
  });

  it("re-renders a whole-second view once a second while per-frame listeners see every move", () => {
    player.position = 0.1;
    const seen: number[] = [];
    const onPosition = (seconds: number) => void seen.push(seconds);
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      useAudioPositionEffect(onPosition);
      return useAudioPosition(Math.floor);
    });
    const base = renders;

    for (const position of [0.2, 0.5, 0.9]) {
      player.position = position;
      nextFrame();
    }
    expect(renders).toBe(base);
    expect(result.current).toBe(0);
    expect(seen).toEqual([0.1, 0.2, 0.5, 0.9]);

    player.position = 1.1;
    nextFrame();
    expect(result.current).toBe(1);
    expect(renders).toBe(base + 1);
    expect(seen.at(-1)).toBe(1.1);
  });

  it("shares one read per frame among all views and stops when the last one leaves", () => {
    const readSpy = vi.spyOn(player, "getPosition");
    const first = renderHook(() => useAudioTimeSec());
    const second = renderHook(() => useAudioPositionEffect(() => {}));
    readSpy.mockClear();

    player.position = 3;
    nextFrame();
    expect(readSpy).toHaveBeenCalledTimes(1);
    expect(first.result.current).toBe(3);

    first.unmount();
    nextFrame();
    expect(frames.size).toBe(1);
    second.unmount();
    expect(frames.size).toBe(0);
  });
});
