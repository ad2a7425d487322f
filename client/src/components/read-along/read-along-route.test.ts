import type { AudioItemDTO, ChapterDTO } from "@/services/api/records";
import { restoreDecision } from "./read-along-route";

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
