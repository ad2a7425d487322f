import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { filterBySearch, filterByTags, removeTag, toggleTag, uniqueTags } from "./library-filters";

const red: TagDTO = { label: "to-do", color: "#FF0000" };
const blue: TagDTO = { label: "to-do", color: "#0000FF" };
const work: TagDTO = { label: "work-stuff", color: "#00D084" };

function item(id: string, title: string | null | undefined, tags: TagDTO[] = []): AudioItemDTO {
  return { audioConversionID: id, title, tags } as AudioItemDTO;
}

const library = [
  item("a", "Alpha paper", [red]),
  item("b", "Beta notes", [blue, work]),
  item("c", null, [red, work]),
  item("d", undefined),
  item("e", ""),
];
const ids = (items: AudioItemDTO[]) => items.map((i) => i.audioConversionID);

describe("uniqueTags", () => {
  it("keeps same-label tags of different colours apart, in first-seen order, with counts", () => {
    expect(uniqueTags(library)).toEqual([
      { tag: red, count: 2 },
      { tag: blue, count: 1 },
      { tag: work, count: 2 },
    ]);
  });
});

describe("filterByTags", () => {
  it.each([
    { selected: [], expected: ["a", "b", "c", "d", "e"] },
    { selected: [red], expected: ["a", "c"] },
    { selected: [blue], expected: ["b"] },
    { selected: [blue, red], expected: ["a", "b", "c"] },
    { selected: [{ label: "gone", color: "#123456" }], expected: [] },
  ])("$selected.length selected → $expected", ({ selected, expected }) => {
    expect(ids(filterByTags(library, selected))).toEqual(expected);
  });
});

describe("filterBySearch", () => {
  it.each([
    { search: "", expected: ["a", "b", "c", "d", "e"] },
    { search: "UNTITLED", expected: ["c", "d"] },
    { search: "pAPer", expected: ["a"] },
    { search: "stuff", expected: ["b", "c"] },
    { search: "-", expected: ["a", "b", "c"] },
    { search: "nothing matches", expected: [] },
  ])("'$search' → $expected", ({ search, expected }) => {
    expect(ids(filterBySearch(library, search))).toEqual(expected);
  });
});

describe("selection", () => {
  it("toggles and removes exactly the tag with the same label and colour", () => {
    const both = toggleTag(toggleTag([], red), blue);
    expect(both).toEqual([red, blue]);
    expect(toggleTag(both, { ...red })).toEqual([blue]);
    expect(removeTag(both, blue)).toEqual([red]);
  });
});
