import { layoutChapter, sentencePieces, type ChapterImage, type SentenceLayout } from "./layout";

// Two paragraphs: [s0: a b c] [s1: d e] / [s2: f g h]  (word indexes 0..7)
function chapter(images: ChapterImage[]) {
  const word = (text: string, t: number) => ({ text, start_ms: t, end_ms: t + 10, page: 1 });
  const sentence = (texts: string[], t: number) => ({
    start_ms: t,
    end_ms: t + texts.length * 10,
    word_timestamps: texts.map((x, i) => word(x, t + i * 10)),
  });
  return {
    images,
    timestamps: {
      paragraph_timestamps: [
        { start_ms: 0, end_ms: 50, sentence_timestamps: [sentence(["a", "b", "c"], 0), sentence(["d", "e"], 30)] },
        { start_ms: 50, end_ms: 80, sentence_timestamps: [sentence(["f", "g", "h"], 50)] },
      ],
    },
  };
}

const img = (type: string, word_index: number, url = `${type}-${word_index}`): ChapterImage => ({
  type,
  url,
  width: 10,
  height: 10,
  word_index,
});

/** A sentence as text: words by their text, formulas as [url]. */
function render(s: SentenceLayout, texts: string[]): string {
  return sentencePieces(s)
    .map((p) => (p.kind === "word" ? texts[p.wordIndex] : `[${p.image.url}]`))
    .join(" ");
}

describe("layoutChapter", () => {
  it("numbers words and sentences across the chapter", () => {
    const layout = layoutChapter(chapter([]));
    expect(layout.wordCount).toBe(8);
    expect(layout.sentenceCount).toBe(3);
    expect(layout.paragraphs[1].sentences[0]).toMatchObject({ index: 2, firstWord: 5, wordCount: 3 });
    expect(Array.from(layout.wordStarts)).toEqual([0, 10, 20, 30, 40, 50, 60, 70]);
    expect(Array.from(layout.paragraphEnds)).toEqual([50, 80]);
  });

  it.each([
    {
      name: "formula at a sentence's first word stands first",
      images: [img("formula", 3, "F")],
      sentences: ["a b c", "[F] d e", "f g h"],
    },
    {
      name: "two formulas of one word keep their list order before it",
      images: [img("formula", 6, "X"), img("formula", 6, "Y")],
      sentences: ["a b c", "d e", "f [X] [Y] g h"],
    },
    {
      name: "ascending formulas each stand before their word",
      images: [img("formula", 0, "P"), img("formula", 2, "Q")],
      sentences: ["[P] a b [Q] c", "d e", "f g h"],
    },
    {
      name: "index at or past the word count, or negative, is dropped",
      images: [img("formula", 8), img("formula", 99), img("formula", -1)],
      sentences: ["a b c", "d e", "f g h"],
    },
  ])("$name", ({ images, sentences }) => {
    const layout = layoutChapter(chapter(images));
    const all = layout.paragraphs.flatMap((p) => p.sentences);
    expect(all.map((s) => render(s, layout.wordTexts))).toEqual(sentences);
    expect(all.every((s) => s.figures.length === 0)).toBe(true);
  });

  it("puts figures after the sentence holding their word, in list order", () => {
    const layout = layoutChapter(
      chapter([
        img("figure", 5, "first-word"),
        img("figure", 4, "last-word"),
        img("figure", 8, "past-end"),
        img("figure", 7, "b"),
      ]),
    );
    const figureUrls = layout.paragraphs.flatMap((p) => p.sentences).map((s) => s.figures.map((f) => f.image.url));
    expect(figureUrls).toEqual([[], ["last-word"], ["first-word", "b"]]);
    // Figures never enter the sentence's inline pieces.
    expect(new Set(sentencePieces(layout.paragraphs[1].sentences[0]).map((p) => p.kind))).toEqual(new Set(["word"]));
  });

  it("skips sentences without words when placing images", () => {
    const base = chapter([img("formula", 3, "F"), img("figure", 3, "G")]);
    base.timestamps.paragraph_timestamps[0].sentence_timestamps.splice(1, 0, {
      start_ms: 30,
      end_ms: 30,
      word_timestamps: [],
    });
    const layout = layoutChapter(base);
    const all = layout.paragraphs.flatMap((p) => p.sentences);
    expect(all.map((s) => render(s, layout.wordTexts))).toEqual(["a b c", "", "[F] d e", "f g h"]);
    expect(all.map((s) => s.figures.length)).toEqual([0, 0, 1, 0]);
  });

  it("copes with a chapter without paragraphs", () => {
    const layout = layoutChapter({ images: [img("figure", 0)], timestamps: { paragraph_timestamps: [] } });
    expect(layout.paragraphs).toEqual([]);
    expect(layout.wordCount).toBe(0);
  });
});
