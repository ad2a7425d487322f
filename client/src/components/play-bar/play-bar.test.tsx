import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { audioPlayer } from "@/lib/audio-player";
import type { FakeAudioPlayer } from "@/test/fake-audio-player";
import { makeAudioItem, makeChapter } from "@/test/audio-fixtures";
import { logger } from "@/lib/logger";
import { PlayBar } from "@/components/play-bar/play-bar";
import {
  trackLogPlaybackControlsInteraction,
  trackLogSetPlaybackSpeed,
  trackLogSetVolume,
} from "@/services/analytics-service";
import { createAudioLoader } from "@/services/playback-service";
import { DEFAULT_AUDIO_PREFS, useAudioPrefs, useAudioStore } from "@/stores/audio-store";
import { newTestQueryClient } from "@/test/query";
import { renderRoutes } from "@/test/render-view";

vi.mock("@/lib/audio-player", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/lib/audio-player")>();
  const { FakeAudioPlayer } = await import("@/test/fake-audio-player");
  return { ...actual, audioPlayer: new FakeAudioPlayer() };
});
vi.mock("@/services/analytics-service", () => ({
  trackLogStartedPlayingAudio: vi.fn(),
  trackLogStoppedPlayingAudio: vi.fn(),
  trackLogPlaybackControlsInteraction: vi.fn(),
  trackLogSetPlaybackSpeed: vi.fn(),
  trackLogSetVolume: vi.fn(),
}));
vi.mock("sonner", () => ({ toast: { info: vi.fn() } }));

const player = audioPlayer as FakeAudioPlayer;

function library() {
  const a = makeChapter("A");
  const b = makeChapter("B");
  const c = makeChapter("C");
  return { item: makeAudioItem([a, b, c]), a, b, c };
}

async function renderBar() {
  renderRoutes({
    frame: () => <PlayBar />,
    routes: { "/": null, "/readalong/$audioId/$chapterId": null },
    at: "/",
    // The Add Note button reads the preferences and the chapter details.
    queryClient: newTestQueryClient({ enabled: false }),
  });
  await screen.findByRole("button", { name: "Next Chapter" });
}

const load = (item: ReturnType<typeof library>["item"], chapter?: ReturnType<typeof makeChapter>) =>
  act(() => createAudioLoader({ player }).loadAudio(item, chapter));

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(logger, "log").mockImplementation(() => {});
  localStorage.clear();
  player.loads = [];
  act(() => {
    useAudioStore.setState({ audioItem: undefined, chapter: undefined, shuffle: false });
    useAudioPrefs.setState({ ...DEFAULT_AUDIO_PREFS });
  });
});
afterEach(() => vi.restoreAllMocks());

describe("with nothing loaded", () => {
  it("invites an upload, links home and shows zero times", async () => {
    await renderBar();
    const link = screen.getByRole("link", { name: /Start by uploading a file/ });
    expect(link).toHaveAttribute("href", "/");
    expect(screen.getAllByText("00:00")).toHaveLength(2);
  });

  it("chapter buttons report their click and answer that nothing is loaded", async () => {
    await renderBar();
    await userEvent.click(screen.getByRole("button", { name: "Previous Chapter" }));
    await userEvent.click(screen.getByRole("button", { name: "Next Chapter" }));
    expect(trackLogPlaybackControlsInteraction).toHaveBeenNthCalledWith(1, "skip_back");
    expect(trackLogPlaybackControlsInteraction).toHaveBeenNthCalledWith(2, "skip_forward");
    expect(toast.info).toHaveBeenCalledTimes(2);
    expect(toast.info).toHaveBeenCalledWith("No audio loaded");
  });
});

describe("chapter buttons", () => {
  it.each([
    ["previous on the first chapter", "A", "Previous Chapter", "No previous chapter", undefined],
    ["next on the last chapter", "C", "Next Chapter", "No next chapter", undefined],
    ["next in the middle", "B", "Next Chapter", undefined, "https://a/C.mp3"],
    ["previous in the middle", "B", "Previous Chapter", undefined, "https://a/A.mp3"],
  ])("%s", async (_n, startId, button, message, loaded) => {
    const lib = library();
    await renderBar();
    load(
      lib.item,
      [lib.a, lib.b, lib.c].find((c) => c.chapter_id === startId),
    );
    await userEvent.click(screen.getByRole("button", { name: button }));
    if (message) {
      expect(toast.info).toHaveBeenCalledWith(message);
      expect(player.loads).toHaveLength(1);
    } else {
      expect(toast.info).not.toHaveBeenCalled();
      expect(player.current!.src).toBe(loaded);
      expect(player.current!.options.autoplay).toBe(true);
    }
  });

  it("an item without chapters answers that nothing is loaded", async () => {
    await renderBar();
    load(makeAudioItem(null));
    await userEvent.click(screen.getByRole("button", { name: "Next Chapter" }));
    expect(toast.info).toHaveBeenCalledWith("No audio loaded");
  });
});

describe("now playing", () => {
  it("links to the read-along view and records the real length", async () => {
    const lib = library();
    await renderBar();
    load(lib.item, lib.b);
    const link = screen.getByRole("link", { name: /A paper/ });
    expect(link).toHaveAttribute("href", "/readalong/item-1/B");
    expect(within(link).getByText("Chapter B")).toBeInTheDocument();
    act(() => player.ready(937.55));
    expect(localStorage.getItem("audio-duration-https://a/B.mp3")).toBe("937600");
    expect(screen.getByText("15:38")).toBeInTheDocument();
  });
});

describe("speed menu", () => {
  async function openMenu() {
    await userEvent.click(screen.getByRole("button", { name: /^Playback Speed/ }));
    return screen.findByRole("menu");
  }

  it.each([
    ["- at the lower limit", 0.05, "-", 0.05, 0],
    ["+ at the upper limit", 4.0, "+", 4.0, 4.05],
    ["+ from 1", 1.0, "+", 1.05, 1.05],
  ])("%s", async (_n, start, button, stored, reported) => {
    act(() => useAudioPrefs.setState({ playbackRate: start }));
    await renderBar();
    const menu = await openMenu();
    await userEvent.click(within(menu).getByRole("button", { name: button }));
    expect(useAudioPrefs.getState().playbackRate).toBeCloseTo(stored, 10);
    expect(trackLogSetPlaybackSpeed).toHaveBeenCalledWith(expect.closeTo(reported, 10));
    expect(within(menu).getByText(`${stored.toFixed(2)}x`)).toBeInTheDocument();
  });

  it("labels exactly 1 as 1.0 and presses its preset; 1.05 presses none", async () => {
    await renderBar();
    expect(screen.getByRole("button", { name: "Playback Speed 1.0" })).toHaveTextContent("1.0");
    const menu = await openMenu();
    expect(within(menu).getByText("1.00x")).toBeInTheDocument();
    const presets = within(menu).getAllByRole("button", { pressed: true });
    expect(presets.map((p) => p.textContent)).toEqual(["1.0"]);

    await userEvent.click(within(menu).getByRole("button", { name: "+" }));
    // The open menu hides the rest of the page from assistive technology.
    expect(screen.getByRole("button", { name: "Playback Speed 1.05", hidden: true })).toHaveTextContent("1.05");
    expect(within(menu).queryAllByRole("button", { pressed: true })).toEqual([]);

    // A preset sets its rate even when it is the pressed one.
    await userEvent.click(within(menu).getByRole("button", { name: "1.3" }));
    await userEvent.click(within(menu).getByRole("button", { name: "1.3" }));
    expect(useAudioPrefs.getState().playbackRate).toBe(1.3);
    expect(trackLogSetPlaybackSpeed).toHaveBeenLastCalledWith(1.3);
    expect(within(menu).getByRole("button", { name: "1.3" })).toHaveAttribute("aria-pressed", "true");
  });
});

describe("volume", () => {
  it("mute then unmute gives half volume whatever it was", async () => {
    act(() => useAudioPrefs.setState({ volume: 0.8 }));
    await renderBar();
    await userEvent.click(screen.getByRole("button", { name: "Mute" }));
    expect(useAudioPrefs.getState().volume).toBe(0);
    const unmute = screen.getByRole("button", { name: "Unmute" });
    expect(unmute).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(unmute);
    expect(useAudioPrefs.getState().volume).toBe(0.5);
    expect(vi.mocked(trackLogSetVolume).mock.calls).toEqual([[0], [0.5]]);
    expect(logger.log).toHaveBeenCalledWith("Volume toggled: true");
    expect(logger.log).toHaveBeenCalledWith("Volume toggled: false");
  });

  it.each([
    ["Up at 0.95", 0.95, "ArrowUp", 1],
    ["Down at 0.05", 0.05, "ArrowDown", 0],
    ["Up at 0.5", 0.5, "ArrowUp", 0.6],
  ])("%s", async (_n, start, key, expected) => {
    act(() => useAudioPrefs.setState({ volume: start }));
    await renderBar();
    fireEvent.keyDown(document.body, { key });
    expect(useAudioPrefs.getState().volume).toBeCloseTo(expected, 10);
    expect(trackLogSetVolume).toHaveBeenCalledWith(useAudioPrefs.getState().volume);
  });
});

describe("keyboard shortcuts", () => {
  it("Left at 3 s stays; Right and Left move five seconds", async () => {
    const lib = library();
    await renderBar();
    load(lib.item, lib.a);
    act(() => player.ready(60));
    player.position = 3;
    fireEvent.keyDown(document.body, { key: "ArrowLeft" });
    expect(player.getPosition()).toBe(3);
    fireEvent.keyDown(document.body, { key: "ArrowRight" });
    expect(player.getPosition()).toBe(8);
    fireEvent.keyDown(document.body, { key: "ArrowLeft" });
    expect(player.getPosition()).toBe(3);
  });

  it("Space plays and pauses, except with a modifier or while typing", async () => {
    const lib = library();
    await renderBar();
    load(lib.item, lib.a);
    act(() => player.ready(60));
    expect(player.getState().playing).toBe(true);
    act(() => void fireEvent.keyDown(document.body, { key: " ", code: "Space" }));
    expect(player.getState().playing).toBe(false);
    expect(trackLogPlaybackControlsInteraction).toHaveBeenLastCalledWith("pause");

    act(() => void fireEvent.keyDown(document.body, { key: " ", code: "Space", ctrlKey: true }));
    const field = document.createElement("input");
    document.body.appendChild(field);
    act(() => void fireEvent.keyDown(field, { key: " ", code: "Space" }));
    field.remove();
    expect(player.getState().playing).toBe(false);

    act(() => void fireEvent.keyDown(document.body, { key: " ", code: "Space" }));
    expect(player.getState().playing).toBe(true);
    expect(trackLogPlaybackControlsInteraction).toHaveBeenLastCalledWith("play");
  });
});

describe("narrow windows", () => {
  it("collapse the options into one button that opens them, while transport and shortcuts stay", async () => {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: query === "(max-width: 768px)",
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
    try {
      act(() => useAudioPrefs.setState({ volume: 0.5 }));
      await renderBar();
      expect(screen.getByRole("button", { name: "Options" })).toBeInTheDocument();
      expect(screen.queryByRole("button", { name: "Mute" })).toBeNull();
      expect(screen.queryByRole("button", { name: /^Playback Speed/ })).toBeNull();
      fireEvent.keyDown(document.body, { key: "ArrowUp" });
      expect(useAudioPrefs.getState().volume).toBeCloseTo(0.6, 10);

      // The button opens the options the row no longer has room for.
      await userEvent.click(screen.getByRole("button", { name: "Options" }));
      const options = await screen.findByRole("dialog");
      expect(within(options).getByRole("button", { name: /^Playback Speed/ })).toBeInTheDocument();
      expect(within(options).getByRole("button", { name: "Add Note" })).toBeInTheDocument();
      expect(within(options).getByRole("slider", { name: "Volume" })).toBeInTheDocument();
      await userEvent.click(within(options).getByRole("button", { name: "Mute" }));
      expect(useAudioPrefs.getState().volume).toBe(0);
      expect(within(options).getByRole("button", { name: "Unmute" })).toHaveAttribute("aria-pressed", "true");
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
