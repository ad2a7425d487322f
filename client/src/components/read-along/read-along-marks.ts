import { IntervalMarker } from "./interval-marker";
import type { ReadAlongLayout } from "@/lib/read-along/layout";

/** Class toggled on paragraph, sentence and word elements holding the position. */
export const ACTIVE_CLASS = "ra-active";

type Level = "paragraph" | "sentence" | "word";

/**
 * Applies the marks to the rendered text without React: per frame only the
 * elements whose state changed get their class toggled. Elements may attach
 * later (progressive rendering) and then pick up their current state.
 */
export class ReadAlongMarks {
  private readonly markers: Record<Level, IntervalMarker>;
  private readonly elements: Record<Level, (HTMLElement | undefined)[]>;
  private readonly activeParagraphs = new Set<number>();
  private current = -1;
  private listener: ((index: number, element: HTMLElement | null) => void) | null = null;

  constructor(layout: ReadAlongLayout) {
    this.markers = {
      paragraph: new IntervalMarker(layout.paragraphStarts, layout.paragraphEnds),
      sentence: new IntervalMarker(layout.sentenceStarts, layout.sentenceEnds),
      word: new IntervalMarker(layout.wordStarts, layout.wordEnds),
    };
    this.elements = {
      paragraph: new Array(layout.paragraphs.length),
      sentence: new Array(layout.sentenceCount),
      word: new Array(layout.wordCount),
    };
  }

  /** Called with the last active paragraph (or -1) whenever it changes or its element appears. */
  onCurrentParagraph(listener: ((index: number, element: HTMLElement | null) => void) | null) {
    this.listener = listener;
  }

  get currentParagraph(): number {
    return this.current;
  }

  currentParagraphElement(): HTMLElement | null {
    return this.current < 0 ? null : (this.elements.paragraph[this.current] ?? null);
  }

  isActive(level: Level, index: number): boolean {
    return this.markers[level].isActive(index);
  }

  attach(level: Level, index: number, element: HTMLElement) {
    const list = this.elements[level];
    if (!(index >= 0 && index < list.length)) return;
    list[index] = element;
    element.classList.toggle(ACTIVE_CLASS, this.markers[level].isActive(index));
    if (level === "paragraph" && index === this.current) this.listener?.(index, element);
  }

  /** Moves the marks to position m (milliseconds). */
  update(m: number) {
    const words = this.elements.word;
    this.markers.word.update(m, (i, on) => words[i]?.classList.toggle(ACTIVE_CLASS, on));
    const sentences = this.elements.sentence;
    this.markers.sentence.update(m, (i, on) => sentences[i]?.classList.toggle(ACTIVE_CLASS, on));
    const paragraphs = this.elements.paragraph;
    let changed = false;
    this.markers.paragraph.update(m, (i, on) => {
      paragraphs[i]?.classList.toggle(ACTIVE_CLASS, on);
      if (on) this.activeParagraphs.add(i);
      else this.activeParagraphs.delete(i);
      changed = true;
    });
    if (changed) {
      let last = -1;
      for (const i of this.activeParagraphs) if (i > last) last = i;
      if (last !== this.current) {
        this.current = last;
        this.listener?.(last, this.currentParagraphElement());
      }
    }
  }
}
