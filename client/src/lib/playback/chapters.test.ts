import { describe, expect, it } from "vitest";
import { makeAudioItem, makeChapter, makeChapterTree } from "@/test/audio-fixtures";
import {
  findChapter,
  firstChapter,
  flatChildren,
  isFirstChapter,
  randomChapter,
  stepChapter,
} from "@/lib/playback/chapters";

const tree = makeChapterTree();
const order = flatChildren(tree.item.audioConversion.chapters);
const ids = (list: ({ chapter_id: string } | undefined)[]) => list.map((c) => c?.chapter_id);
const stray = makeChapter("gone");

describe("flatChildren", () => {
  it.each([
    ["nested tree", tree.item.audioConversion.chapters, ["A", "A1", "A1a", "A2", "B"]],
    ["empty tree", { children: [], num_pages: 0, pdf_title: "" }, []],
    ["missing tree", undefined, []],
    ["null tree", null, []],
  ])("%s", (_name, chapters, expected) => {
    expect(ids(flatChildren(chapters))).toEqual(expected);
  });
});

describe("firstChapter and findChapter", () => {
  it.each([
    ["a tree starts at its first top-level chapter", tree.item, "A"],
    ["an empty tree has no first chapter", makeAudioItem([]), undefined],
    ["an item narrated whole has none", makeAudioItem(null), undefined],
  ])("%s", (_name, item, expected) => {
    expect(firstChapter(item)?.chapter_id).toBe(expected);
  });

  it.each([
    ["A1a", "A1a"],
    ["B", "B"],
    ["gone", undefined],
    ["", undefined],
  ])("finds %s at any depth", (id, expected) => {
    expect(findChapter(tree.item, id)?.chapter_id).toBe(expected);
    expect(findChapter(makeAudioItem(null), id)).toBeUndefined();
  });
});

describe("stepChapter", () => {
  const byId = new Map([...order, stray].map((c) => [c.chapter_id, c]));
  it.each([
    // [from, step, expected]
    ["A", 1, "A1"],
    ["A1", 1, "A1a"],
    ["A1a", 1, "A2"],
    ["A2", 1, "B"],
    ["B", 1, undefined],
    ["B", -1, "A2"],
    ["A2", -1, "A1a"],
    ["A", -1, undefined],
    // A chapter the tree no longer holds stands before the first.
    ["gone", 1, "A"],
    ["gone", -1, undefined],
  ] as const)("from %s by %i gives %s", (from, step, expected) => {
    expect(stepChapter(order, byId.get(from)!, step)?.chapter_id).toBe(expected);
  });

  it("finds nothing in an empty list", () => {
    expect(stepChapter([], tree.a, 1)).toBeUndefined();
  });
});

describe("isFirstChapter", () => {
  it.each([
    ["the first", order, tree.a, true],
    ["a later one", order, tree.a1, false],
    ["one missing from the tree", order, stray, false],
    ["any in an empty list", [], tree.a, false],
  ])("%s", (_name, chapters, chapter, expected) => {
    expect(isFirstChapter(chapters, chapter)).toBe(expected);
  });
});

describe("randomChapter", () => {
  it.each([
    [0, "A"],
    [0.39, "A1"],
    [0.4, "A1a"],
    [0.999, "B"],
  ])("draw %f picks %s", (draw, expected) => {
    expect(randomChapter(order, () => draw)?.chapter_id).toBe(expected);
  });

  it("picks nothing from an empty list", () => {
    expect(randomChapter([], () => 0.5)).toBeUndefined();
  });
});
