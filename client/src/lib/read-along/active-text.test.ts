import { activeTextAt } from "./active-text";
import { chapterLayout, layoutChapter } from "./layout";

// Paragraph 0 [0,100): "One two." [0,40) then a pause, "Three four five." [50,100)
// pause [100,120)
// Paragraph 1 [120,200): "Six." [120,150) ; an empty sentence [150,160) ; "Seven eight." [160,200)
// Paragraph 2 [190,210) overlaps paragraph 1 on purpose: the first paragraph wins.
function details() {
  const sentence = (texts: string[], start: number, end: number) => {
    const step = (end - start) / Math.max(texts.length, 1);
    return {
      start_ms: start,
      end_ms: end,
      word_timestamps: texts.map((text, i) => ({
        text,
        start_ms: start + i * step,
        end_ms: start + (i + 1) * step,
        page: 1,
      })),
    };
  };
  return {
    images: [],
    timestamps: {
      paragraph_timestamps: [
        {
          start_ms: 0,
          end_ms: 100,
          sentence_timestamps: [sentence(["One", "two."], 0, 40), sentence(["Three", "four", "five."], 50, 100)],
        },
        {
          start_ms: 120,
          end_ms: 200,
          sentence_timestamps: [
            sentence(["Six."], 120, 150),
            sentence([], 150, 160),
            sentence(["Seven", "eight."], 160, 200),
          ],
        },
        { start_ms: 190, end_ms: 210, sentence_timestamps: [sentence(["Nine."], 190, 210)] },
      ],
    },
  };
}

describe("activeTextAt", () => {
  const layout = layoutChapter(details());
  it.each([
    { m: 0, sentence: "One two.", paragraph: "One two. Three four five." },
    { m: 39.9, sentence: "One two.", paragraph: "One two. Three four five." },
    { m: 45, sentence: undefined, paragraph: "One two. Three four five.", why: "pause between sentences" },
    { m: 99, sentence: "Three four five.", paragraph: "One two. Three four five." },
    { m: 100, sentence: undefined, paragraph: undefined, why: "ends are excluded: pause between paragraphs" },
    { m: 155, sentence: "", paragraph: "Six. Seven eight.", why: "a sentence without words" },
    { m: 195, sentence: "Seven eight.", paragraph: "Six. Seven eight.", why: "overlap: the earlier paragraph" },
    { m: 205, sentence: "Nine.", paragraph: "Nine." },
    { m: 210, sentence: undefined, paragraph: undefined, why: "past the end" },
    { m: -1, sentence: undefined, paragraph: undefined, why: "before the start" },
  ])("at $m ms", ({ m, sentence, paragraph }) => {
    expect(activeTextAt(layout, "sentence", m)).toBe(sentence);
    expect(activeTextAt(layout, "paragraph", m)).toBe(paragraph);
  });

  it("takes the paragraph for any level other than sentence", () => {
    expect(activeTextAt(layout, "chapter", 10)).toBe("One two. Three four five.");
  });

  it("gives nothing before the details load", () => {
    expect(activeTextAt(null, "sentence", 10)).toBeUndefined();
    expect(activeTextAt(undefined, "paragraph", 10)).toBeUndefined();
  });

  it("shares one layout per details record", () => {
    const d = details();
    expect(chapterLayout(d)).toBe(chapterLayout(d));
    expect(chapterLayout(d)).not.toBe(chapterLayout(details()));
  });
});
