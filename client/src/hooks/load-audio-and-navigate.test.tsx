import { act, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeAudioItem, makeChapterTree } from "@/test/audio-fixtures";
import { logger } from "@/lib/logger";
import { ensureAudioItem, useLoadAudioAndNavigate } from "@/hooks/load-audio-and-navigate";
import { AudioLoadContext } from "@/hooks/use-audio-load";
import { createAudioLoader } from "@/services/playback-service";
import { useAudioStore } from "@/stores/audio-store";
import { renderRoutes } from "@/test/render-view";

describe("useLoadAudioAndNavigate", () => {
  async function setup() {
    const { FakeAudioPlayer: Fake } = await import("@/test/fake-audio-player");
    const player = new Fake();
    const loader = createAudioLoader({ player, defer: () => {} });
    let open!: ReturnType<typeof useLoadAudioAndNavigate>;
    const Capture = () => {
      open = useLoadAudioAndNavigate();
      return null;
    };
    const { router } = renderRoutes({
      frame: () => <Capture />,
      routes: { "/": null, "/readalong/$audioId/$chapterId": null, "/readalong/$audioId/": null },
      at: "/",
      wrap: (router) => <AudioLoadContext.Provider value={loader}>{router}</AudioLoadContext.Provider>,
    });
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
    const lib = makeChapterTree();
    await open(lib.item);
    expect(player.loads.map((l) => l.src)).toEqual(["https://a/A.mp3"]);
    await waitFor(() => expect(router.state.location.pathname).toBe("/readalong/item-1/A"));
  });

  it("does not restart the current item, and opens the given chapter", async () => {
    const { player, router, open } = await setup();
    const lib = makeChapterTree();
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
