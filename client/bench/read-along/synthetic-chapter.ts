import type { ChapterImage, ChapterTimingSource, ParagraphTiming } from "@/lib/read-along/layout";

const VOCABULARY =
  "the of and to in is that for it as with was on be by this are from at or an which have not has but were their more can one these been also its other than into only some such may two new used between would first each most".split(
    " ",
  );

const FORMULA =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="12"><text y="10" font-size="10">a+b=c</text></svg>',
  );
const FIGURE =
  "data:image/svg+xml," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120"><rect width="200" height="120" fill="#ddd"/></svg>',
  );

/**
 * A chapter of `words` words: 15-word sentences, 6-sentence paragraphs,
 * 250 ms words with 50 ms pauses, every tenth word overlapping the next,
 * a formula every 700 words and a figure every 2500.
 */
export function syntheticChapter(words: number): ChapterTimingSource {
  const paragraphs: ParagraphTiming[] = [];
  let w = 0;
  while (w < words) {
    const sentences = [];
    for (let s = 0; s < 6 && w < words; s++) {
      const list = [];
      for (let k = 0; k < 15 && w < words; k++, w++) {
        const start = w * 300;
        const end = start + 250 + (w % 10 === 9 ? 80 : 0);
        list.push({
          text: VOCABULARY[(w * 7919) % VOCABULARY.length],
          start_ms: start,
          end_ms: end,
          page: 1 + Math.floor(w / 400),
        });
      }
      sentences.push({ start_ms: list[0].start_ms, end_ms: list[list.length - 1].end_ms, word_timestamps: list });
    }
    paragraphs.push({
      start_ms: sentences[0].start_ms,
      end_ms: sentences[sentences.length - 1].end_ms,
      sentence_timestamps: sentences,
    });
  }
  const images: ChapterImage[] = [];
  for (let i = 350; i < words; i += 700)
    images.push({ type: "formula", url: FORMULA, width: 40, height: 12, word_index: i });
  for (let i = 1200; i < words; i += 2500)
    images.push({ type: "figure", url: FIGURE, width: 200, height: 120, word_index: i });
  return { timestamps: { paragraph_timestamps: paragraphs }, images };
}
