import type { ChapterDetailsDTO, Note } from "@/contract/records";
import {
  DEFAULT_EXPORT_SWITCHES,
  computeExportRows,
  csvField,
  enabledColumns,
  exportText,
  formatExportDate,
  type ExportSwitches,
} from "./notes-export";

// Paragraphs [0,1000] page 3, [1000,2000] page 4, pause, [3000,4000] without words.
const details = {
  timestamps: {
    paragraph_timestamps: [
      {
        start_ms: 0,
        end_ms: 1000,
        sentence_timestamps: [
          { start_ms: 0, end_ms: 1000, word_timestamps: [{ text: "a", start_ms: 0, end_ms: 1000, page: 3 }] },
        ],
      },
      {
        start_ms: 1000,
        end_ms: 2000,
        sentence_timestamps: [
          { start_ms: 1000, end_ms: 2000, word_timestamps: [{ text: "b", start_ms: 1000, end_ms: 2000, page: 4 }] },
        ],
      },
      { start_ms: 3000, end_ms: 4000, sentence_timestamps: [] },
    ],
  },
} as unknown as ChapterDetailsDTO;

const note = (over: Partial<Note>): Note => ({
  id: "n",
  audio_conversion_id: "item",
  chapter_id: "ch",
  title: "T",
  body: "B",
  user_id: "u",
  created_at_ms: 0,
  updated_at_ms: 0,
  ...over,
});

const ALL_ON: ExportSwitches = { "Created At": true, "Updated At": true, Timestamp: true, Paragraph: true, Page: true };
const lookup = vi.fn(async () => details);

describe("export rows", () => {
  it.each([
    { offset: 65432, Timestamp: "01:05", Paragraph: "0", Page: "", why: "past every paragraph" },
    { offset: 3600000, Timestamp: "60:00", Paragraph: "0", Page: "", why: "minutes past 59" },
    { offset: 2500, Timestamp: "00:02", Paragraph: "0", Page: "", why: "in a pause" },
    { offset: 0, Timestamp: "00:00", Paragraph: "1", Page: "", why: "offset 0 has no page" },
    {
      offset: 1000,
      Timestamp: "00:01",
      Paragraph: "1",
      Page: "3",
      why: "a shared boundary goes to the earlier paragraph",
    },
    { offset: 1999, Timestamp: "00:01", Paragraph: "2", Page: "4", why: "" },
    { offset: 3500, Timestamp: "00:03", Paragraph: "3", Page: "", why: "a paragraph without a first word" },
  ])("offset $offset ms", async ({ offset, why: _why, ...expected }) => {
    const [row] = await computeExportRows([note({ chapter_audio_offset_ms: offset })], ALL_ON, lookup);
    expect(row).toMatchObject(expected);
  });

  it("leaves timestamp, paragraph and page empty where the note lacks a chapter or an offset", async () => {
    lookup.mockClear();
    const rows = await computeExportRows(
      [note({ chapter_id: undefined, chapter_audio_offset_ms: 1500 }), note({ chapter_audio_offset_ms: undefined })],
      ALL_ON,
      lookup,
    );
    expect(rows.map((r) => [r.Timestamp, r.Paragraph, r.Page])).toEqual([
      ["00:01", "", ""],
      ["", "", ""],
    ]);
    expect(lookup).not.toHaveBeenCalled();
  });

  it("looks up the chapter only for the paragraph and page columns", async () => {
    lookup.mockClear();
    const off = { ...ALL_ON, Paragraph: false, Page: false };
    await computeExportRows([note({ chapter_audio_offset_ms: 5 })], off, lookup);
    expect(lookup).not.toHaveBeenCalled();
  });

  it("fails as a whole when one chapter lookup fails", async () => {
    const failing = vi.fn(async (n: Note) => (n.id === "bad" ? Promise.reject(new Error("x")) : details));
    await expect(
      computeExportRows(
        [note({ chapter_audio_offset_ms: 1 }), note({ id: "bad", chapter_audio_offset_ms: 1 })],
        ALL_ON,
        failing,
      ),
    ).rejects.toThrow("x");
  });

  it("writes dates as month, ordinal day, year at the time with seconds; a missing date is now", async () => {
    const at = new Date(2024, 0, 2, 15, 4, 5).getTime();
    expect(formatExportDate(at)).toBe("January 2nd, 2024 at 3:04:05 PM");
    expect(formatExportDate(undefined, () => at)).toBe("January 2nd, 2024 at 3:04:05 PM");
  });
});

describe("export text", () => {
  const rows = (notes: Note[], switches: ExportSwitches) => computeExportRows(notes, switches, lookup, () => 0);

  it("keeps only Title and Body with every switch off", async () => {
    const off: ExportSwitches = {
      "Created At": false,
      "Updated At": false,
      Timestamp: false,
      Paragraph: false,
      Page: false,
    };
    const columns = enabledColumns(off);
    const text = exportText("CSV", await rows([note({ title: "A", body: "b" })], off), columns);
    expect(text).toBe("Title,Body\nA,b");
    expect(exportText("TXT", await rows([note({ title: "A", body: "b" })], off), columns)).toBe("Title: A\nBody: b");
  });

  it("orders the default columns and leaves Page off", () => {
    expect(enabledColumns(DEFAULT_EXPORT_SWITCHES)).toEqual([
      "Title",
      "Body",
      "Created At",
      "Updated At",
      "Timestamp",
      "Paragraph",
    ]);
  });

  it("writes a header and a line feed for no notes in CSV, nothing in TXT", () => {
    const columns = enabledColumns(DEFAULT_EXPORT_SWITCHES);
    expect(exportText("CSV", [], columns)).toBe("Title,Body,Created At,Updated At,Timestamp,Paragraph\n");
    expect(exportText("TXT", [], columns)).toBe("");
  });

  it("separates TXT notes by an empty line and keeps bodies as written", async () => {
    const switches = { ...ALL_ON, "Created At": false, "Updated At": false, Paragraph: false, Page: false };
    const text = exportText(
      "TXT",
      await rows(
        [note({ title: "=A", body: "one\ntwo", chapter_audio_offset_ms: 61000 }), note({ title: "B", body: "x, y" })],
        switches,
      ),
      enabledColumns(switches),
    );
    expect(text).toBe("Title: =A\nBody: one\ntwo\nTimestamp: 01:01\n\nTitle: B\nBody: x, y\nTimestamp: ");
  });

  it.each([
    { value: "plain", csv: "plain" },
    { value: "a, b", csv: '"a, b"' },
    { value: 'say "hi"', csv: '"say ""hi"""' },
    { value: "line\nfeed", csv: '"line\nfeed"' },
    { value: "carriage\ronly", csv: "carriage\ronly" },
    { value: "=1+2", csv: "'=1+2" },
    { value: "+1", csv: "'+1" },
    { value: "-2", csv: "'-2" },
    { value: "@SUM(A1)", csv: "'@SUM(A1)" },
    { value: '=HYPERLINK("x","y")', csv: `"'=HYPERLINK(""x"",""y"")"` },
    { value: "a=b", csv: "a=b" },
    { value: "", csv: "" },
  ])("CSV field $value", ({ value, csv }) => {
    expect(csvField(value)).toBe(csv);
  });
});
