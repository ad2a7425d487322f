import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeAudioPlayer } from "@/test/fake-audio-player";
import { makeAudioItem, makeChapter, makeChapterTree } from "@/test/audio-fixtures";
import { logger } from "@/lib/logger";
import { createAudioLoader } from "@/services/playback-service";
import { DEFAULT_AUDIO_PREFS, useAudioPrefs, useAudioStore } from "@/stores/audio-store";

describe("end of a sound", () => {
  let player: FakeAudioPlayer;
  let randomValue: number;
  let logs: string[];

  beforeEach(() => {
    player = new FakeAudioPlayer();
    randomValue = 0;
    logs = [];
    vi.spyOn(logger, "log").mockImplementation((...args) => {
      logs.push(String(args[0]));
    });
    vi.spyOn(logger, "error").mockImplementation(() => {});
    useAudioStore.setState({ audioItem: undefined, chapter: undefined, shuffle: false });
    useAudioPrefs.setState({ ...DEFAULT_AUDIO_PREFS });
  });
  afterEach(() => vi.restoreAllMocks());

  const loader = () => createAudioLoader({ player, defer: (fn) => fn(), random: () => randomValue });

  it.each([
    // [case, start chapter id, shuffle, random, expected next id (null: nothing loaded), expected log]
    ["last chapter, shuffle off", "B", false, 0, null, "Last chapter, not playing next chapter"],
    ["last chapter, shuffle on picks any chapter", "B", true, 0.99, "B", "Finished playing A paper"],
    ["shuffle on may pick the first", "A1", true, 0, "A", "Finished playing A paper"],
    ["depth-first successor", "A1", false, 0, "A1a", "Finished playing A paper"],
    ["climbs back to the sibling", "A1a", false, 0, "A2", "Finished playing A paper"],
  ])("%s", (_name, startId, shuffle, random, nextId, log) => {
    const lib = makeChapterTree();
    const start = [lib.a, lib.a1, lib.a1a, lib.a2, lib.b].find((c) => c.chapter_id === startId)!;
    loader().loadAudio(lib.item, start);
    useAudioStore.getState().setShuffle(shuffle);
    randomValue = random;
    player.ready(30);
    player.finish();
    expect(logs).toContain("Audio ended");
    expect(logs).toContain(log);
    if (nextId === null) {
      expect(player.loads).toHaveLength(1);
      expect(useAudioStore.getState().chapter?.chapter_id).toBe(startId);
    } else {
      expect(player.loads).toHaveLength(2);
      expect(useAudioStore.getState().chapter?.chapter_id).toBe(nextId);
      expect(player.current!.options.autoplay).toBe(true);
    }
  });

  it("a chapter reached by auto-advance plays its preview when its full audio is missing", () => {
    const lib = makeChapterTree();
    loader().loadAudio(lib.item, lib.a1a);
    player.ready(30);
    player.finish();
    expect(player.current!.src).toBe("https://a/A2-preview.mp3");
    // The advanced sound keeps advancing, without the first sound's log line.
    logs = [];
    player.ready(30);
    player.finish();
    expect(player.current!.src).toBe("https://a/B.mp3");
    expect(logs).not.toContain("Audio ended");
    expect(logs).toContain("Finished playing A paper");
  });

  it("an item without chapters stops at its end and keeps no chapter", () => {
    const item = makeAudioItem(null, { title: null });
    loader().loadAudio(item);
    expect(player.current!.src).toBe("https://a/whole.mp3");
    player.ready(30);
    player.finish();
    expect(logs).toEqual(
      expect.arrayContaining(["Finished playing Untitled", "No chapter selected, not playing next chapter"]),
    );
    expect(player.loads).toHaveLength(1);
    expect(useAudioStore.getState().chapter).toBeUndefined();
  });

  it("a chapter missing from the tree continues with the first chapter", () => {
    const lib = makeChapterTree();
    const stray = makeChapter("gone");
    loader().loadAudio(lib.item, stray);
    player.ready(30);
    player.finish();
    expect(useAudioStore.getState().chapter?.chapter_id).toBe("A");
    expect(player.current!.src).toBe("https://a/A.mp3");
  });

  it("looping repeats the sound and loads nothing", () => {
    const lib = makeChapterTree();
    loader().loadAudio(lib.item, lib.b);
    player.ready(30);
    player.loop(true);
    player.finish();
    player.finish();
    expect(player.loads).toHaveLength(1);
    expect(player.getState().playing).toBe(true);
    expect(logs.filter((l) => l.startsWith("Finished playing"))).toEqual([]);
  });

  it("reads shuffle and the item when the deferred handling runs", () => {
    const lib = makeChapterTree();
    const queued: (() => void)[] = [];
    const l = createAudioLoader({ player, defer: (fn) => queued.push(fn), random: () => 0 });
    l.loadAudio(lib.item, lib.b);
    player.ready(30);
    player.finish();
    expect(player.loads).toHaveLength(1);
    useAudioStore.getState().setShuffle(true);
    queued.shift()!();
    expect(useAudioStore.getState().chapter?.chapter_id).toBe("A");
  });

  it("loads with the stored rate and volume clamped; auto-advance takes them as stored", () => {
    const lib = makeChapterTree();
    useAudioPrefs.setState({ playbackRate: 20, volume: 1.5 });
    loader().loadAudio(lib.item, lib.a, { autoplay: false });
    expect(player.current!.options).toMatchObject({ rate: 16, volume: 1, autoplay: false, html5: true });
    player.ready(30);
    player.finish();
    expect(player.current!.options).toMatchObject({ rate: 20, volume: 1.5, autoplay: true });
  });

  it("a failing load clears the current audio", () => {
    const lib = makeChapterTree();
    loader().loadAudio(lib.item, lib.a);
    const broken = { ...lib.item, audioConversion: undefined } as unknown as typeof lib.item;
    loader().loadAudio(broken);
    expect(logger.error).toHaveBeenCalledWith("Error while loading audio", expect.any(Error));
    expect(useAudioStore.getState()).toMatchObject({ audioItem: undefined, chapter: undefined });
  });
});
