import { format } from "date-fns";
import type { ChapterDetailsDTO, Note } from "@/contract/records";

export const EXPORT_COLUMNS = ["Title", "Body", "Created At", "Updated At", "Timestamp", "Paragraph", "Page"] as const;
export type ExportColumn = (typeof EXPORT_COLUMNS)[number];
export type SwitchedColumn = Exclude<ExportColumn, "Title" | "Body">;
export type ExportSwitches = Record<SwitchedColumn, boolean>;
export type ExportFormat = "CSV" | "TXT";
/** One exported note: its values by column, only for the enabled columns. */
export type ExportRow = Partial<Record<ExportColumn, string>>;

export const DEFAULT_EXPORT_SWITCHES: Readonly<ExportSwitches> = Object.freeze({
  "Created At": true,
  "Updated At": true,
  Timestamp: true,
  Paragraph: true,
  Page: false,
});

export const EXPORT_FILE_NAME = "notes-export.txt";

export function enabledColumns(switches: ExportSwitches): ExportColumn[] {
  return EXPORT_COLUMNS.filter((c) => c === "Title" || c === "Body" || switches[c]);
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** Whole seconds as minutes:seconds; minutes run past 59 instead of turning into hours. */
export function formatOffset(offsetMs: number): string {
  const seconds = Math.floor(offsetMs / 1000);
  return `${pad2(Math.floor(seconds / 60))}:${pad2(seconds % 60)}`;
}

export function formatExportDate(ms: number | undefined, now: () => number = Date.now): string {
  return format(new Date(ms ?? now()), "PPPpp");
}

/** The paragraph holding the offset, both ends included, so a shared boundary goes to the earlier one; -1 for none. */
export function paragraphIndexAt(details: ChapterDetailsDTO, offsetMs: number): number {
  const paragraphs = details.timestamps?.paragraph_timestamps ?? [];
  return paragraphs.findIndex((p) => p.start_ms <= offsetMs && offsetMs <= p.end_ms);
}

function pageAt(details: ChapterDetailsDTO, offsetMs: number): string {
  const index = paragraphIndexAt(details, offsetMs);
  if (index < 0) return "";
  const page = details.timestamps.paragraph_timestamps[index].sentence_timestamps?.[0]?.word_timestamps?.[0]?.page;
  return page === undefined || page === null ? "" : String(page);
}

export type ChapterDetailsLookup = (note: Note & { chapter_id: string }) => Promise<ChapterDetailsDTO>;

type Located = Note & { chapter_id: string; chapter_audio_offset_ms: number };

function located(note: Note): note is Located {
  return !!note.chapter_id && typeof note.chapter_audio_offset_ms === "number";
}

async function rowFor(
  note: Note,
  columns: ExportColumn[],
  details: ChapterDetailsLookup,
  now: () => number,
): Promise<ExportRow> {
  const row: ExportRow = {};
  for (const column of columns) {
    switch (column) {
      case "Title":
        row.Title = note.title;
        break;
      case "Body":
        row.Body = note.body;
        break;
      case "Created At":
        row["Created At"] = formatExportDate(note.created_at_ms, now);
        break;
      case "Updated At":
        row["Updated At"] = formatExportDate(note.updated_at_ms, now);
        break;
      case "Timestamp":
        row.Timestamp =
          typeof note.chapter_audio_offset_ms === "number" ? formatOffset(note.chapter_audio_offset_ms) : "";
        break;
      case "Paragraph":
        row.Paragraph = located(note)
          ? String(1 + paragraphIndexAt(await details(note), note.chapter_audio_offset_ms))
          : "";
        break;
      case "Page":
        row.Page =
          located(note) && note.chapter_audio_offset_ms !== 0
            ? pageAt(await details(note), note.chapter_audio_offset_ms)
            : "";
        break;
    }
  }
  return row;
}

/** All notes at once; one failed chapter lookup fails the whole computation. */
export function computeExportRows(
  notes: Note[],
  switches: ExportSwitches,
  details: ChapterDetailsLookup,
  now: () => number = Date.now,
): Promise<ExportRow[]> {
  const columns = enabledColumns(switches);
  return Promise.all(notes.map((note) => rowFor(note, columns, details, now)));
}

// A spreadsheet runs a cell that begins with one of these as a formula; a
// leading apostrophe makes it text again.
const FORMULA_START = /^[=+\-@]/;

export function csvField(value: string): string {
  const text = FORMULA_START.test(value) ? `'${value}` : value;
  return /[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function toCsv(rows: ExportRow[], columns: ExportColumn[]): string {
  const lines = [columns.join(",")];
  for (const row of rows) lines.push(columns.map((c) => csvField(row[c] ?? "")).join(","));
  return rows.length === 0 ? `${lines[0]}\n` : lines.join("\n");
}

export function toTxt(rows: ExportRow[], columns: ExportColumn[]): string {
  return rows.map((row) => columns.map((c) => `${c}: ${row[c] ?? ""}`).join("\n")).join("\n\n");
}

export function exportText(fmt: ExportFormat, rows: ExportRow[], columns: ExportColumn[]): string {
  return fmt === "CSV" ? toCsv(rows, columns) : toTxt(rows, columns);
}
