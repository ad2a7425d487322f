import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HowlerAudioPlayer, STALL_SECONDS, resolveMediaUrl } from "@/lib/audio-player";
import { roundUpToTenth, type PlayerErrorKind } from "@/lib/player-base";

type Handler = (id?: number, error?: unknown) => void;

/** A stand-in for howler's sound: records calls, and the test fires its events. */
class FakeHowl {
  static created: FakeHowl[] = [];
  options: Record<string, unknown>;
  loaded = false;
  isPlaying = false;
  looping = false;
  position = 0;
  queuedSeek: number | null = null;
  unloaded = false;
  listenersOff = false;
  /** As howler while a media element's play() is pending: a pause waits in its queue. */
  locked = false;
  /** As howler when its media element is not ready to play through: play() sets the sound back to loading. */
  waitsOnElement = false;
  waiting = false;
  _sounds: { _id: number; _node: unknown }[] = [];
  calls: string[] = [];

  constructor(options: Record<string, unknown>) {
    this.options = options;
    FakeHowl.created.push(this);
  }
  fire(name: string, ...args: unknown[]) {
    if (this.listenersOff) return;
    (this.options[`on${name}`] as Handler | undefined)?.(...(args as [number, unknown]));
  }
  state() {
    return this.loaded && !this.waiting ? "loaded" : "loading";
  }
  duration() {
    return 12.31;
  }
  rate() {
    return (this.options.rate as number) ?? 1;
  }
  loop(on?: boolean) {
    if (on === undefined) return this.looping;
    this.looping = on;
    return this;
  }
  play() {
    this.calls.push("play");
    this.isPlaying = true;
    if (this.waitsOnElement) this.waiting = true;
    return 7;
  }
  pause() {
    this.calls.push("pause");
    if (!this.locked) this.isPlaying = false;
  }
  playing() {
    return this.isPlaying;
  }
  stop() {
    this.isPlaying = false;
  }
  seek(to?: number) {
    if (to === undefined) return this.loaded ? this.position : this;
    if (!this.loaded) this.queuedSeek = to;
    else this.position = to;
    return this;
  }
  volume() {}
  off() {
    this.listenersOff = true;
  }
  unload() {
    this.unloaded = true;
  }
}

vi.mock("howler", () => ({
  Howl: vi.fn(function (this: unknown, o: Record<string, unknown>) {
    return new FakeHowl(o);
  }),
  Howler: { autoUnlock: true },
}));

const options = (onEnd = () => {}) => ({ autoplay: true, html5: true as const, rate: 1.5, volume: 0.7, onEnd });

describe("HowlerAudioPlayer", () => {
  beforeEach(() => {
    FakeHowl.created = [];
  });

  it("loads a streamed sound and mirrors its state", () => {
    const player = new HowlerAudioPlayer();
    player.load("https://a/x.mp3", options());
    const howl = FakeHowl.created[0]!;
    expect(howl.options).toMatchObject({ src: ["https://a/x.mp3"], html5: true, rate: 1.5, volume: 0.7, loop: false });
    expect(player.getState()).toEqual({ playing: false, isLoading: true, duration: 0, rate: 1, looping: false });
    expect(player.getPosition()).toBe(0);

    howl.loaded = true;
    howl.fire("load");
    howl.fire("play");
    expect(player.getState()).toEqual({ playing: true, isLoading: false, duration: 12.4, rate: 1.5, looping: false });
  });

  it("a replaced sound is released and its end never reaches the program", () => {
    const player = new HowlerAudioPlayer();
    const firstEnd = vi.fn();
    player.load("https://a/1.mp3", options(firstEnd));
    const first = FakeHowl.created[0]!;
    player.load("https://a/2", options());
    expect(first.unloaded).toBe(true);
    first.listenersOff = false; // even if the old sound still fired
    first.fire("end");
    expect(firstEnd).not.toHaveBeenCalled();
    // An address without an extension is taken as MP3.
    expect(FakeHowl.created[1]!.options.format).toEqual(["mp3"]);
  });

  it("applies a seek made while loading once ready and ignores a negative one", () => {
    const player = new HowlerAudioPlayer();
    player.load("https://a/x.mp3", options());
    const howl = FakeHowl.created[0]!;
    player.seek(-1);
    expect(howl.queuedSeek).toBeNull();
    player.seek(4);
    expect(howl.queuedSeek).toBe(4);
    howl.loaded = true;
    player.seek(-3);
    player.seek(9);
    expect(player.getPosition()).toBe(9);
  });

  it("a failed load ends the loading state", () => {
    const player = new HowlerAudioPlayer();
    player.load("https://a/x.mp3", options());
    FakeHowl.created[0]!.fire("loaderror", 1, "decode");
    expect(player.getState()).toMatchObject({ playing: false, isLoading: false });
  });

  it("stopping drops the sound, so nothing of it plays or shows afterwards", () => {
    const player = new HowlerAudioPlayer();
    player.load("https://a/x.mp3", options());
    const howl = FakeHowl.created[0]!;
    howl.loaded = true;
    howl.fire("load");
    howl.fire("play");
    player.stop();
    expect(howl.unloaded).toBe(true);
    expect(player.getState()).toEqual({ playing: false, isLoading: false, duration: 0, rate: 1, looping: false });
    expect(player.getPosition()).toBe(0);
    player.togglePlayPause();
    expect(howl.isPlaying).toBe(false);
    expect(FakeHowl.created).toHaveLength(1);
  });

  it("toggling does nothing without a sound; looping starts off at each load", () => {
    const player = new HowlerAudioPlayer();
    player.togglePlayPause();
    expect(FakeHowl.created).toHaveLength(0);
    player.load("https://a/x.mp3", { ...options(), autoplay: false });
    player.loop(true);
    expect(player.getState().looping).toBe(true);
    player.load("https://a/y.mp3", options());
    expect(player.getState().looping).toBe(false);
  });
});

describe("HowlerAudioPlayer when the sound does not come through", () => {
  beforeEach(() => {
    FakeHowl.created = [];
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function started() {
    const player = new HowlerAudioPlayer();
    const errors: PlayerErrorKind[] = [];
    player.onError((kind) => errors.push(kind));
    player.load("https://a/x.mp3", options());
    const howl = FakeHowl.created[0]!;
    howl.loaded = true;
    howl.fire("load");
    howl.fire("play");
    return { player, howl, errors };
  }

  it("a press while an earlier pause still waits behind the start plays again", () => {
    const { player, howl } = started();
    howl.locked = true; // the media element has not started yet
    player.togglePlayPause();
    player.togglePlayPause();
    expect(howl.calls).toEqual(["play", "pause", "play"]);
  });

  it("reloads a stuck sound once where it was, then gives up and tells", () => {
    const { player, howl, errors } = started();
    howl.position = 0.4;
    vi.advanceTimersByTime((STALL_SECONDS + 1) * 1000);
    expect(FakeHowl.created).toHaveLength(2);
    const again = FakeHowl.created[1]!;
    expect(howl.unloaded).toBe(true);
    expect(again.queuedSeek).toBe(0.4);
    expect(again.calls).toEqual(["play"]);
    expect(errors).toEqual([]);
    vi.advanceTimersByTime((STALL_SECONDS + 1) * 1000);
    expect(FakeHowl.created).toHaveLength(2);
    expect(errors).toEqual(["stall"]);
    expect(player.getState()).toMatchObject({ playing: false, isLoading: false });
    // Pressing play tries again, with one more reload in hand.
    player.togglePlayPause();
    vi.advanceTimersByTime((STALL_SECONDS + 1) * 1000);
    expect(FakeHowl.created).toHaveLength(3);
  });

  it.each([
    [2, 1], // one frame held: told to play, or it would wait for ever
    [4, 0], // enough data: howler starts it itself
  ])(
    "a paused, moved sound whose element holds ready state %i is started by us %i times, where it stands",
    (readyState, starts) => {
      const { player, howl } = started();
      player.togglePlayPause();
      player.seek(19.3);
      const node = { paused: true, readyState, play: vi.fn(() => Promise.resolve()) };
      howl._sounds = [{ _id: 7, _node: node }];
      howl.waitsOnElement = true;
      player.togglePlayPause();
      expect(node.play).toHaveBeenCalledTimes(starts);
      expect(player.getPosition()).toBe(19.3);
      // Stuck all the same: the reload resumes at the listener's place, not at the start.
      vi.advanceTimersByTime((STALL_SECONDS + 1) * 1000);
      expect(FakeHowl.created[1]!.queuedSeek).toBe(19.3);
    },
  );

  it("a moving, paused or finished sound is left alone", () => {
    const { player, howl, errors } = started();
    for (let i = 0; i < STALL_SECONDS * 2; i++) {
      howl.position += 1;
      vi.advanceTimersByTime(1000);
    }
    player.togglePlayPause(); // paused: its position may stand still
    vi.advanceTimersByTime(STALL_SECONDS * 3000);
    player.togglePlayPause();
    howl.fire("end");
    vi.advanceTimersByTime(STALL_SECONDS * 3000);
    expect(FakeHowl.created).toHaveLength(1);
    expect(errors).toEqual([]);
  });

  it.each([
    ["loaderror", true, ["load"]],
    ["playerror", true, ["play"]],
    // The browser's autoplay rule on a page no one has touched: not an error.
    ["playerror", false, []],
  ] as const)("%s after a gesture %s is told as %j and ends playing", (event, gesture, told) => {
    // jsdom has no user activation of its own.
    Object.defineProperty(navigator, "userActivation", {
      configurable: true,
      get: () => ({ hasBeenActive: gesture, isActive: false }),
    });
    const { player, howl, errors } = started();
    howl.fire(event, 7, "gone");
    howl.fire(event, 7, "gone"); // howler may say it twice
    expect(errors).toEqual(event === "loaderror" ? [...told, ...told] : told);
    expect(player.getState()).toMatchObject({ playing: false, isLoading: false });
    vi.advanceTimersByTime(STALL_SECONDS * 3000);
    expect(FakeHowl.created).toHaveLength(1);
    Reflect.deleteProperty(navigator, "userActivation");
  });
});

describe("helpers", () => {
  it.each([
    [12.31, 12.4],
    [12.3, 12.3],
    [0, 0],
    [Infinity, 0],
  ])("roundUpToTenth(%s) = %s", (given, expected) => {
    expect(roundUpToTenth(given)).toBe(expected);
  });

  it.each([
    ["http://127.0.0.1:8787/media/a.mp3", "http://127.0.0.1:8787/media/a.mp3"],
    ["/media/a.mp3", "http://svc.test/media/a.mp3"],
    ["blob:abc", "blob:abc"],
  ])("resolveMediaUrl(%s)", (given, expected) => {
    expect(resolveMediaUrl(given, "http://svc.test")).toBe(expected);
  });
});
