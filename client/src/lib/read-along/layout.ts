// Turns a chapter's timing tree into the flat tables the read-along view
// renders once and marks per frame. Kept structural (no service imports) so
// the layout and its marking can be exercised on synthetic chapters.

export interface TimedSpan {
  start_ms: number;
  end_ms: number;
}

export interface WordTiming extends TimedSpan {
  text: string;
}

export interface SentenceTiming extends TimedSpan {
  word_timestamps: WordTiming[];
}

export interface ParagraphTiming extends TimedSpan {
  sentence_timestamps: SentenceTiming[];
}

export interface ChapterImage {
  type: string;
  url: string;
  width: number;
  height: number;
  word_index: number;
}

export interface ChapterTimingSource {
  timestamps: { paragraph_timestamps: ParagraphTiming[] };
  images: ChapterImage[];
}

export type SentencePiece =
  { kind: "word"; wordIndex: number } | { kind: "formula"; image: ChapterImage; imageIndex: number };

export interface SentenceLayout {
  /** Chapter-wide sentence number, in reading order. */
  index: number;
  firstWord: number;
  wordCount: number;
  /** Words and formulas in order; null when the sentence has no formula (its words in order). */
  pieces: SentencePiece[] | null;
  /** Figures shown as blocks after the sentence, in list order. */
  figures: { image: ChapterImage; imageIndex: number }[];
}

export interface ParagraphLayout {
  index: number;
  sentences: SentenceLayout[];
  wordCount: number;
}

export interface ReadAlongLayout {
  paragraphs: ParagraphLayout[];
  /** Interval tables per level, indexed by chapter-wide number. */
  paragraphStarts: Float64Array;
  paragraphEnds: Float64Array;
  sentenceStarts: Float64Array;
  sentenceEnds: Float64Array;
  wordStarts: Float64Array;
  wordEnds: Float64Array;
  wordTexts: string[];
  wordCount: number;
  sentenceCount: number;
}

/** The sentence's words and formulas in reading order. */
export function sentencePieces(s: SentenceLayout): SentencePiece[] {
  if (s.pieces) return s.pieces;
  const out: SentencePiece[] = [];
  for (let k = 0; k < s.wordCount; k++) out.push({ kind: "word", wordIndex: s.firstWord + k });
  return out;
}

export function layoutChapter(details: ChapterTimingSource): ReadAlongLayout {
  const paragraphsIn = details.timestamps?.paragraph_timestamps ?? [];
  const images = details.images ?? [];
  const formulas: { image: ChapterImage; imageIndex: number }[] = [];
  const figures: { image: ChapterImage; imageIndex: number }[] = [];
  images.forEach((image, imageIndex) => {
    if (image.type === "formula") formulas.push({ image, imageIndex });
    else if (image.type === "figure") figures.push({ image, imageIndex });
  });

  let wordTotal = 0;
  let sentenceTotal = 0;
  for (const p of paragraphsIn) {
    for (const s of p.sentence_timestamps ?? []) {
      sentenceTotal += 1;
      wordTotal += s.word_timestamps?.length ?? 0;
    }
  }

  const paragraphStarts = new Float64Array(paragraphsIn.length);
  const paragraphEnds = new Float64Array(paragraphsIn.length);
  const sentenceStarts = new Float64Array(sentenceTotal);
  const sentenceEnds = new Float64Array(sentenceTotal);
  const wordStarts = new Float64Array(wordTotal);
  const wordEnds = new Float64Array(wordTotal);
  const wordTexts = new Array<string>(wordTotal);

  let counter = 0;
  let sentenceIndex = 0;
  const allSentences = new Array<SentenceLayout>(sentenceTotal);
  const paragraphs: ParagraphLayout[] = paragraphsIn.map((p, pi) => {
    paragraphStarts[pi] = p.start_ms;
    paragraphEnds[pi] = p.end_ms;
    const first = counter;
    const sentences = (p.sentence_timestamps ?? []).map((s) => {
      const words = s.word_timestamps ?? [];
      const start = counter;
      const end = start + words.length;
      sentenceStarts[sentenceIndex] = s.start_ms;
      sentenceEnds[sentenceIndex] = s.end_ms;
      for (let k = 0; k < words.length; k++) {
        const w = words[k];
        wordStarts[start + k] = w.start_ms;
        wordEnds[start + k] = w.end_ms;
        wordTexts[start + k] = w.text;
      }
      const layout: SentenceLayout = {
        index: sentenceIndex,
        firstWord: start,
        wordCount: words.length,
        pieces: null,
        figures: [],
      };
      allSentences[sentenceIndex] = layout;
      sentenceIndex += 1;
      counter = end;
      return layout;
    });
    return { index: pi, sentences, wordCount: counter - first };
  });

  // Images go to the sentence holding their word, found by binary search, so
  // the cost stays linear in images plus sentences. Images outside every
  // sentence (before 0, at or past the word count) are dropped.
  const sentenceOf = (wordIndex: number): SentenceLayout | undefined => {
    let lo = 0;
    let hi = allSentences.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (allSentences[mid].firstWord <= wordIndex) lo = mid + 1;
      else hi = mid;
    }
    // Sentences without words share their first index; the last one holding it wins.
    for (let i = lo - 1; i >= 0 && allSentences[i].firstWord <= wordIndex; i--) {
      const s = allSentences[i];
      if (wordIndex < s.firstWord + s.wordCount) return s;
      if (s.wordCount > 0) return undefined;
    }
    return undefined;
  };
  const inserted = new Map<SentenceLayout, number>();
  for (const f of formulas) {
    const s = sentenceOf(f.image.word_index);
    if (!s) continue;
    // Each formula goes in front of its word; the offset by the ones already
    // inserted keeps same-word formulas in list order. Sentences without
    // formulas (nearly all) keep no piece list at all.
    s.pieces ??= Array.from(
      { length: s.wordCount },
      (_, k) => ({ kind: "word", wordIndex: s.firstWord + k }) as SentencePiece,
    );
    const before = inserted.get(s) ?? 0;
    s.pieces.splice(f.image.word_index - s.firstWord + before, 0, {
      kind: "formula",
      image: f.image,
      imageIndex: f.imageIndex,
    });
    inserted.set(s, before + 1);
  }
  for (const f of figures) sentenceOf(f.image.word_index)?.figures.push(f);

  return {
    paragraphs,
    paragraphStarts,
    paragraphEnds,
    sentenceStarts,
    sentenceEnds,
    wordStarts,
    wordEnds,
    wordTexts,
    wordCount: wordTotal,
    sentenceCount: sentenceTotal,
  };
}

const layouts = new WeakMap<ChapterTimingSource, ReadAlongLayout>();

/** One layout per details record, shared by every view that reads the same cached answer. */
export function chapterLayout(details: ChapterTimingSource): ReadAlongLayout {
  let layout = layouts.get(details);
  if (!layout) {
    layout = layoutChapter(details);
    layouts.set(details, layout);
  }
  return layout;
}
