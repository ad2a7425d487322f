import { useParams } from "@tanstack/react-router";
import { waitFor } from "@testing-library/react";
import { AudioLoadContext } from "@/hooks/use-audio-load";
import { makeChapterTree } from "@/test/audio-fixtures";
import { logger } from "@/lib/logger";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";
import { renderRoutes } from "@/test/render-view";
import { restoreDecision } from "./route-prefetch";
import { useReadAlongRoute } from "./read-along-route";

const itemA = { audioConversionID: "A" } as AudioItemDTO;
const chapter = { chapter_id: "c1" } as ChapterDTO;

describe("restoreDecision", () => {
  it.each([
    { name: "item and chapter current, address ignored", item: itemA, ch: chapter, id: "B", expected: "none" },
    { name: "item and chapter current, no id", item: itemA, ch: chapter, id: "", expected: "none" },
    { name: "nothing loaded, no id → home", item: undefined, ch: undefined, id: "", expected: "home" },
    { name: "nothing loaded, id → fetch", item: undefined, ch: undefined, id: "A", expected: "fetch" },
    { name: "chapterless item of another id → fetch", item: itemA, ch: undefined, id: "B", expected: "fetch" },
    { name: "chapterless item named by the address stays", item: itemA, ch: undefined, id: "A", expected: "none" },
    { name: "chapterless item, no id → home", item: itemA, ch: undefined, id: "", expected: "home" },
  ] as const)("$name", ({ item, ch, id, expected }) => {
    expect(restoreDecision(item, ch, id)).toBe(expected);
  });
});

describe("useReadAlongRoute", () => {
  function Page() {
    const { audioId = "", chapterId = "" } = useParams({ strict: false });
    useReadAlongRoute(audioId, chapterId);
    return null;
  }

  function open(path: string) {
    const { router } = renderRoutes({
      routes: { "/": null, "/readalong/$audioId/$chapterId": Page },
      at: ["/", path],
      wrap: (router) => <AudioLoadContext.Provider value={{ loadAudio: vi.fn() }}>{router}</AudioLoadContext.Provider>,
    });
    return router;
  }

  beforeEach(() => vi.spyOn(logger, "log").mockImplementation(() => {}));
  afterEach(() => {
    useAudioStore.setState({ audioItem: undefined, chapter: undefined });
    vi.restoreAllMocks();
  });

  it("moves the address to what the player holds, replacing the entry", async () => {
    const tree = makeChapterTree();
    useAudioStore.setState({ audioItem: tree.item, chapter: tree.a1 });
    const router = open("/readalong/item-1/A");
    await waitFor(() => expect(router.state.location.pathname).toBe("/readalong/item-1/A1"));
    // Back leads to where the user came from, not to the old chapter.
    router.history.back();
    await waitFor(() => expect(router.state.location.pathname).toBe("/"));
  });
});
