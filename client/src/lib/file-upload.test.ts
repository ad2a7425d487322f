import { describe, expect, it } from "vitest";
import { fileExtensionColor, fileExtensionLabel, formatFileSize, isAcceptedFile } from "@/lib/file-upload";

describe("accepted kinds", () => {
  it.each([
    ["paper.pdf", "", true],
    ["notes.TXT", "", true],
    ["Deck.PpTx", "", true],
    ["page.htm", "", true],
    ["old.doc", "", true],
    ["book.mobi", "", true],
    ["letter.RTF", "", true],
    ["notes", "text/plain", true],
    ["scan", "APPLICATION/PDF", true],
    ["slides", "application/vnd.ms-powerpoint", true],
    ["essay.odt", "application/vnd.oasis.opendocument.text", false],
    ["paper.ps", "application/postscript", false],
    ["photo.png", "image/png", false],
    ["pdf", "", false],
    ["archive.pdf.zip", "application/zip", false],
  ])("%s (%s) → %s", (name, type, accepted) => {
    expect(isAcceptedFile({ name, type })).toBe(accepted);
  });
});

describe("job list rules", () => {
  it.each([
    ["paper.pdf", "PDF", "#D92D20"],
    ["report.final.docx", "DOCX", "#3b82f6"],
    ["old.Doc", "DOC", "#3b82f6"],
    ["book.epub", "EPUB", "#22c55e"],
    ["book.mobi", "MOBI", "#22c55e"],
    ["notes", "NOTES", "#D92D20"],
    ["trailing.", "FILE", "#D92D20"],
    ["page.html", "HTML", "#D92D20"],
  ])("%s is labelled %s in %s", (name, label, color) => {
    expect(fileExtensionLabel(name)).toBe(label);
    expect(fileExtensionColor(fileExtensionLabel(name))).toBe(color);
  });

  it.each([
    [0, "0.00 B"],
    [1024, "1024.00 B"],
    [1025, "1.00 KB"],
    [1536, "1.50 KB"],
    [2.5 * 1024 * 1024, "2.50 MB"],
    [3 * 1024 ** 3, "3.00 GB"],
    [5 * 1024 ** 5, "5120.00 TB"],
  ])("%d bytes → %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});
