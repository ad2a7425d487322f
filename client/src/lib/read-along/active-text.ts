import type { ReadAlongLayout, SentenceLayout } from "./layout";

/** Where a position falls: the paragraph and, inside it, the sentence (-1 for none). */
export interface ActiveSpan {
  paragraph: number;
  sentence: number;
}

const NONE: ActiveSpan = { paragraph: -1, sentence: -1 };

/**
 * The first paragraph holding m and its first sentence holding m. Reading
 * order decides between overlapping intervals, which the marker (it marks
 * every holder) does not, hence this separate scan.
 */
export function activeSpanAt(layout: ReadAlongLayout, m: number): ActiveSpan {
  const { paragraphStarts: starts, paragraphEnds: ends } = layout;
  for (let p = 0; p < starts.length; p++) {
    if (!(starts[p] <= m && m < ends[p])) continue;
    for (const s of layout.paragraphs[p].sentences) {
      if (layout.sentenceStarts[s.index] <= m && m < layout.sentenceEnds[s.index]) {
        return { paragraph: p, sentence: s.index };
      }
    }
    return { paragraph: p, sentence: -1 };
  }
  return NONE;
}

function sentenceText(layout: ReadAlongLayout, s: SentenceLayout): string {
  return layout.wordTexts.slice(s.firstWord, s.firstWord + s.wordCount).join(" ");
}

/**
 * The words of the span at the level, joined by single spaces; undefined when
 * nothing is spoken. Any level but "sentence" gives the whole paragraph.
 */
export function spanText(layout: ReadAlongLayout, span: ActiveSpan, level: string): string | undefined {
  if (span.paragraph < 0) return undefined;
  const sentences = layout.paragraphs[span.paragraph].sentences;
  if (level === "sentence") {
    const s = sentences.find((x) => x.index === span.sentence);
    return s ? sentenceText(layout, s) : undefined;
  }
  // A sentence without words would leave a double space.
  return sentences
    .filter((s) => s.wordCount > 0)
    .map((s) => sentenceText(layout, s))
    .join(" ");
}

/** The sentence or paragraph spoken at m milliseconds; undefined without a layout or outside every paragraph. */
export function activeTextAt(layout: ReadAlongLayout | null | undefined, level: string, m: number): string | undefined {
  if (!layout) return undefined;
  return spanText(layout, activeSpanAt(layout, m), level);
}
