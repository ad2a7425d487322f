import {
  historyLabel,
  latestConversion,
  recentConversionView,
  type RecentConversionInputs,
} from "@/components/web-extension/popup-rules";
import type { AudioConversionDTO, AudioItemDTO } from "@/contract/records";

const NOW = 1_700_000_000_000;

function conversion(id: string, agoMs: number, url = `https://example.org/${id}`): AudioConversionDTO {
  return {
    id,
    updated_at_ms: NOW - agoMs,
    conversionURLOriginal: url,
    audioURL: "",
    conversionStatus: "initializing",
    startTime: 0,
    voice: "AMY",
  };
}

function item(id: string, title: string | null): AudioItemDTO {
  return { audioConversionID: id, title, cover_img: "" } as AudioItemDTO;
}

describe("history labels", () => {
  it.each([
    ["a file name with an extension", "https://example.org/papers/attention.pdf?dl=1", "attention.pdf"],
    ["a path ending in /", "https://example.org/blog/post/", "https://example.org/blog/post/"],
    ["a last segment without a dot", "https://example.org/blog/post", "https://example.org/blog/post"],
    ["a dot only in the host", "https://www.example.org", "https://www.example.org"],
    ["an address that does not parse", "example.org/a.pdf", "example.org/a.pdf"],
    ["no address", "", ""],
  ])("%s", (_case, url, label) => {
    expect(historyLabel(url)).toBe(label);
  });
});

describe("latest conversion", () => {
  it.each([
    ["the newest within the hour", [conversion("a", 50_000), conversion("b", 10_000), conversion("c", 30_000)], "b"],
    ["nothing older than an hour", [conversion("old", 3_600_000), conversion("older", 7_200_000)], undefined],
    ["an hour old is too old, just under is not", [conversion("edge", 3_600_000), conversion("in", 3_599_999)], "in"],
    ["none in an empty history", [], undefined],
  ])("%s", (_case, history, id) => {
    expect(latestConversion(history, NOW)?.id).toBe(id);
  });
});

describe("recent-conversion box", () => {
  const base: RecentConversionInputs = { history: [], nowMs: NOW, queue: [], library: [], currentItem: null };

  it("shows nothing without a current item or a recent conversion", () => {
    expect(recentConversionView({ ...base, history: [conversion("old", 4_000_000)] })).toBeNull();
  });

  it("shows nothing when the conversion failed", () => {
    const view = recentConversionView({
      ...base,
      history: [conversion("a", 1000)],
      queue: [{ id: "a", status: "Error" }],
      currentItem: item("x", "Playing"),
    });
    expect(view).toBeNull();
  });

  it.each([
    ["the player's item first", item("p", "Playing"), [item("a", "In library")], "Queued", "Playing", "p"],
    ["then the library item", null, [item("a", "In library")], "Queued", "In library", "a"],
    ["then the queue entry's title", null, [item("a", "")], "Queued", "Queued", "a"],
    ["then the address", null, [], "", "https://example.org/a", undefined],
  ])("titles and picks %s", (_case, currentItem, library, queueTitle, title, shownId) => {
    const view = recentConversionView({
      ...base,
      history: [conversion("a", 1000)],
      queue: [{ id: "a", status: "completedExtraction", title: queueTitle }],
      library,
      currentItem,
    })!;
    expect(view.title).toBe(title);
    expect(view.item?.audioConversionID).toBe(shownId);
    expect(view.inProgress).toBe(true);
    expect(view.libraryItem?.audioConversionID).toBe(library[0]?.audioConversionID);
  });

  it("counts a finished conversion as not in progress", () => {
    const view = recentConversionView({
      ...base,
      history: [conversion("a", 1000)],
      queue: [{ id: "a", status: "complete" }],
    })!;
    expect(view).toMatchObject({ status: "complete", inProgress: false });
  });
});
