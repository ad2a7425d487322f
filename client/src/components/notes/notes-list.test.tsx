import type { Note } from "@/contract/records";
import { filterNotes } from "./notes-list";

const note = (id: string, title: string, body: string): Note => ({
  id,
  title,
  body,
  audio_conversion_id: "a",
  user_id: "u",
});

describe("filterNotes", () => {
  const notes = [note("1", "Orbit of Mars", "elliptic"), note("2", "Moons", "Phobos and Deimos"), note("3", "", "")];
  it.each([
    { search: "", ids: ["1", "2", "3"] },
    { search: "Orbit", ids: ["1"] },
    { search: "orbit", ids: [], why: "case-sensitive" },
    { search: "Deimos", ids: ["2"], why: "bodies count" },
    { search: "o", ids: ["1", "2"] },
    { search: ".*", ids: [], why: "plain text, not a pattern" },
  ])("'$search'", ({ search, ids }) => {
    expect(filterNotes(notes, search).map((n) => n.id)).toEqual(ids);
  });
});
