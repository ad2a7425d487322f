import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  RouterProvider,
} from "@tanstack/react-router";
import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeAudioPlayer } from "@/lib/audio-player-fake";
import { makeAudioItem, makeChapter } from "@/lib/audio-test-fixtures";
import { logger } from "@/lib/logger";
import {
  AudioLoadContext,
  createAudioLoader,
  ensureAudioItem,
  PlayTimeTracker,
  useLoadAudioAndNavigate,
  type PlaybackSnapshot,
} from "@/components/misc/providers/audio-load-provider";
import {
  trackLogStartedPlayingAudio,
  trackLogStoppedPlayingAudio,
} from "@/services/analytics-service";
import { DEFAULT_AUDIO_PREFS, useAudioPrefs, useAudioStore } from "@/stores/audio-store";

vi.mock("@/services/analytics-service", () => ({
  trackLogStartedPlayingAudio: vi.fn(),
  trackLogStoppedPlayingAudio: vi.fn(),
}));

// A(A1(A1a), A2), B; A2 has only its preview narration.
function library() {
  const a1a = makeChapter("A1a");
  const a1 = makeChapter("A1", [a1a]);
  const a2 = makeChapter("A2", [], { audio_url: null });
  const a = makeChapter("A", [a1, a2]);
  const b = makeChapter("B");
  return { item: makeAudioItem([a, b]), a, a1, a1a, a2, b };
}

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

  const loader = () =>
    createAudioLoader({ player, defer: (fn) => fn(), random: () => randomValue });

  it.each([
    // [case, start chapter id, shuffle, random, expected next id (null: nothing loaded), expected log]
    ["last chapter, shuffle off", "B", false, 0, null, "Last chapter, not playing next chapter"],
    ["last chapter, shuffle on picks any chapter", "B", true, 0.99, "B", "Finished playing A paper"],
    ["shuffle on may pick the first", "A1", true, 0, "A", "Finished playing A paper"],
    ["depth-first successor", "A1", false, 0, "A1a", "Finished playing A paper"],
    ["climbs back to the sibling", "A1a", false, 0, "A2", "Finished playing A paper"],
  ])("%s", (_name, startId, shuffle, random, nextId, log) => {
    const lib = library();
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
    const lib = library();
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
    const lib = library();
    const stray = makeChapter("gone");
    loader().loadAudio(lib.item, stray);
    player.ready(30);
    player.finish();
    expect(useAudioStore.getState().chapter?.chapter_id).toBe("A");
    expect(player.current!.src).toBe("https://a/A.mp3");
  });

  it("looping repeats the sound and loads nothing", () => {
    const lib = library();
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
    const lib = library();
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
    const lib = library();
    useAudioPrefs.setState({ playbackRate: 20, volume: 1.5 });
    loader().loadAudio(lib.item, lib.a, { autoplay: false });
    expect(player.current!.options).toMatchObject({ rate: 16, volume: 1, autoplay: false, html5: true });
    player.ready(30);
    player.finish();
    expect(player.current!.options).toMatchObject({ rate: 20, volume: 1.5, autoplay: true });
  });

  it("a failing load clears the current audio", () => {
    const lib = library();
    loader().loadAudio(lib.item, lib.a);
    const broken = { ...lib.item, audioConversion: undefined } as unknown as typeof lib.item;
    loader().loadAudio(broken);
    expect(logger.error).toHaveBeenCalledWith("Error while loading audio", expect.any(Error));
    expect(useAudioStore.getState()).toMatchObject({ audioItem: undefined, chapter: undefined });
  });
});

describe("listen sessions", () => {
  let nowMs: number;
  let ids: number;
  const lib = library();
  const base: PlaybackSnapshot = {
    playing: false,
    rate: 1,
    duration: 120,
    position: 0,
    audioItem: lib.item,
    chapter: lib.a,
  };

  beforeEach(() => {
    nowMs = 1_000_000;
    ids = 0;
    vi.mocked(trackLogStartedPlayingAudio).mockClear();
    vi.mocked(trackLogStoppedPlayingAudio).mockClear();
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  const tracker = () =>
    new PlayTimeTracker(
      () => nowMs,
      () => `session-${++ids}`,
    );

  it("ten seconds at rate 1.5 count 10 real and 15 heard seconds", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, rate: 1.5, position: 4 });
    expect(trackLogStartedPlayingAudio).toHaveBeenCalledWith({
      audio_item_id: "item-1",
      chapter_id: "A",
      chapter_title: "Chapter A",
      listen_session_id: "session-1",
      playback_rate: 1.5,
      audio_duration: 120,
      starting_position: 4,
    });
    nowMs += 10_000;
    t.evaluate({ ...base, playing: false, rate: 1.5 });
    expect(trackLogStoppedPlayingAudio).toHaveBeenCalledWith({
      audio_item_id: "item-1",
      chapter_id: "A",
      listen_session_id: "session-1",
      playback_rate: 1.5,
      real_world_duration_sec: 10,
      rate_modified_duration_sec: 15,
    });
  });

  it("a rate change closes the session and opens one with a new id", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, rate: 1 });
    nowMs += 4_000;
    t.evaluate({ ...base, playing: true, rate: 2 });
    expect(trackLogStoppedPlayingAudio).toHaveBeenCalledWith(
      expect.objectContaining({ listen_session_id: "session-1", playback_rate: 1, real_world_duration_sec: 4 }),
    );
    expect(trackLogStartedPlayingAudio).toHaveBeenLastCalledWith(
      expect.objectContaining({ listen_session_id: "session-2", playback_rate: 2 }),
    );
  });

  it("changes that do not start or stop playback send nothing", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: false });
    t.evaluate({ ...base, playing: false, chapter: lib.b });
    t.evaluate({ ...base, playing: true, audioItem: undefined });
    expect(logger.error).toHaveBeenCalledWith("No audio item found, cannot start play time session");
    expect(trackLogStartedPlayingAudio).not.toHaveBeenCalled();
    expect(trackLogStoppedPlayingAudio).not.toHaveBeenCalled();
  });

  it("an item without chapters reports no chapter", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, chapter: undefined });
    expect(trackLogStartedPlayingAudio).toHaveBeenCalledWith(
      expect.objectContaining({ chapter_id: undefined, chapter_title: undefined }),
    );
  });
});

describe("useLoadAudioAndNavigate", () => {
  async function setup() {
    const { FakeAudioPlayer: Fake } = await import("@/lib/audio-player-fake");
    const player = new Fake();
    const loader = createAudioLoader({ player, defer: () => {} });
    let open!: ReturnType<typeof useLoadAudioAndNavigate>;
    const Capture = () => {
      open = useLoadAudioAndNavigate();
      return null;
    };
    const root = createRootRoute({
      component: () => (
        <AudioLoadContext.Provider value={loader}>
          <Capture />
        </AudioLoadContext.Provider>
      ),
    });
    const router = createRouter({
      routeTree: root.addChildren([
        createRoute({ getParentRoute: () => root, path: "/" }),
        createRoute({ getParentRoute: () => root, path: "/readalong/$audioId/$chapterId" }),
        createRoute({ getParentRoute: () => root, path: "/readalong/$audioId/" }),
      ]),
      history: createMemoryHistory({ initialEntries: ["/"] }),
    });
    render(<RouterProvider router={router} />);
    await waitFor(() => expect(open).toBeDefined());
    return { player, router, open: (...args: Parameters<typeof open>) => act(() => open(...args)) };
  }

  beforeEach(() => {
    useAudioStore.setState({ audioItem: undefined, chapter: undefined, shuffle: false });
    vi.spyOn(logger, "log").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("starts the item at its first flat chapter and opens its read-along address", async () => {
    const { player, router, open } = await setup();
    const lib = library();
    await open(lib.item);
    expect(player.loads.map((l) => l.src)).toEqual(["https://a/A.mp3"]);
    await waitFor(() => expect(router.state.location.pathname).toBe("/readalong/item-1/A"));
  });

  it("does not restart the current item, and opens the given chapter", async () => {
    const { player, router, open } = await setup();
    const lib = library();
    await open(lib.item);
    await open(lib.item, lib.a1);
    expect(player.loads).toHaveLength(1);
    await waitFor(() => expect(router.state.location.pathname).toBe("/readalong/item-1/A1"));
  });

  it("an item without chapters opens with an empty chapter id", async () => {
    const { player, router, open } = await setup();
    await open(makeAudioItem(null, { audioConversionID: "flat" }));
    expect(player.loads.map((l) => l.src)).toEqual(["https://a/whole.mp3"]);
    await waitFor(() => expect(router.state.location.pathname).toBe("/readalong/flat/"));
  });

  it("ensureAudioItem refuses a missing item", () => {
    expect(() => ensureAudioItem(null)).toThrow("Audio item is null");
    const item = makeAudioItem(null);
    expect(ensureAudioItem(item)).toBe(item);
  });
});
