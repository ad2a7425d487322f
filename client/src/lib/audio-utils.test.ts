import { beforeEach, describe, expect, it } from "vitest";
import {
  displayTitle,
  getAudioDurationMs,
  getAudioUrl,
  isChapterBased,
  isProcessingItemStatusInProgress,
  processingItemStatusString,
  setRealAudioDurationMs,
} from "@/lib/audio-utils";
import { makeAudioItem, makeChapter } from "@/test/audio-fixtures";

describe("displayTitle", () => {
  it.each([
    [null, "Untitled"],
    [undefined, "Untitled"],
    ["", ""],
    ["A paper", "A paper"],
  ])("%s shows %s", (title, shown) => {
    expect(displayTitle(title)).toBe(shown);
  });
});

describe("getAudioUrl and isChapterBased", () => {
  const withPreview = makeChapter("P", [], { audio_url: null });
  const full = makeChapter("F");
  it.each([
    ["chapter with full audio", makeAudioItem([full, withPreview]), full, true, "https://a/F.mp3"],
    ["chapter with preview only", makeAudioItem([full, withPreview]), withPreview, true, "https://a/P-preview.mp3"],
    [
      "no chapter given: first top-level",
      makeAudioItem([withPreview, full]),
      undefined,
      true,
      "https://a/P-preview.mp3",
    ],
    ["empty tree plays the conversion", makeAudioItem([]), undefined, false, "https://a/whole.mp3"],
    ["no tree plays the conversion", makeAudioItem(null), full, false, "https://a/whole.mp3"],
  ])("%s", (_name, item, chapter, chapterBased, url) => {
    expect(isChapterBased(item)).toBe(chapterBased);
    expect(getAudioUrl(item, chapter)).toBe(url);
  });
});

describe("remembered durations", () => {
  beforeEach(() => localStorage.clear());
  const chapter = makeChapter("C", [], { estimated_audio_ms: 5000 });
  const item = makeAudioItem([chapter]);
  const flat = makeAudioItem(null);

  it("stores whole milliseconds under the playing address", () => {
    setRealAudioDurationMs(item, chapter, 937.6);
    expect(localStorage.getItem("audio-duration-https://a/C.mp3")).toBe("938");
    expect(getAudioDurationMs(item, chapter)).toBe(938);
  });

  it.each([
    ["zero with a chapter falls back to the estimate", item, chapter, 0, 5000],
    ["negative with a chapter falls back to the estimate", item, chapter, -3, 5000],
    ["zero without a chapter falls back to 0", flat, undefined, 0, 0],
  ])("%s", (_name, audioItem, ch, given, shown) => {
    setRealAudioDurationMs(audioItem, ch, given);
    expect(localStorage.length).toBe(0);
    expect(getAudioDurationMs(audioItem, ch)).toBe(shown);
  });

  it("an item without chapters uses the conversion's address", () => {
    setRealAudioDurationMs(flat, undefined, 1200.4);
    expect(localStorage.getItem("audio-duration-https://a/whole.mp3")).toBe("1200");
  });
});

describe("processing states", () => {
  it.each([
    ["initializing", "Initializing", true],
    ["downloadedPDF", "Downloaded PDF", true],
    ["completedExtraction", "Generating Audio", true],
    ["incomplete", "In progress", true],
    ["complete", "Completed", false],
    ["deleted", "Deleted", false],
    ["Error", "An error occurred", false],
    ["Error_Not_Enough_Credit", "Not enough credit", false],
    ["error", undefined, false],
    ["toString", undefined, false],
    [undefined, undefined, false],
  ])("%s", (status, text, inProgress) => {
    expect(processingItemStatusString(status)).toBe(text);
    expect(isProcessingItemStatusInProgress(status)).toBe(inProgress);
  });
});
