import { memo, useCallback, useLayoutEffect, useRef, type MouseEvent } from "react";
import type { ParagraphLayout, ReadAlongLayout } from "@/lib/read-along/layout";
import type { ReadAlongMarks } from "./read-along-marks";
import "./read-along.css";

// Time budget of one rendering slice. A 50,000-word chapter is built in
// slices so no task comes near 50 ms; the first slice runs before the first
// paint so the opening text shows at once.
const SLICE_MS = 8;

// Runs fn in a fresh task without the 4 ms clamp of nested timers.
function nextTask(fn: () => void): () => void {
  if (typeof MessageChannel === "undefined") {
    const id = setTimeout(fn, 0);
    return () => clearTimeout(id);
  }
  const channel = new MessageChannel();
  let cancelled = false;
  channel.port1.onmessage = () => {
    channel.port1.close();
    if (!cancelled) fn();
  };
  channel.port2.postMessage(null);
  return () => {
    cancelled = true;
    channel.port1.close();
  };
}

function buildWord(index: number, texts: string[], marks: ReadAlongMarks): HTMLElement {
  const word = document.createElement("span");
  word.className = "ra-word";
  word.setAttribute("data-w", String(index));
  word.textContent = `${texts[index]} `;
  marks.attach("word", index, word);
  return word;
}

/** Builds one paragraph's elements and registers them with the marks. */
export function buildParagraph(p: ParagraphLayout, texts: string[], marks: ReadAlongMarks): HTMLElement {
  const para = document.createElement("div");
  para.className = "ra-para my-1 cursor-pointer rounded-lg p-3";
  para.setAttribute("data-p", String(p.index));
  for (const s of p.sentences) {
    const sentence = document.createElement("span");
    sentence.className = "ra-sentence";
    sentence.setAttribute("data-s", String(s.index));
    if (s.pieces === null) {
      for (let k = 0; k < s.wordCount; k++) sentence.appendChild(buildWord(s.firstWord + k, texts, marks));
    } else {
      for (const piece of s.pieces) {
        if (piece.kind === "word") {
          sentence.appendChild(buildWord(piece.wordIndex, texts, marks));
        } else {
          const img = document.createElement("img");
          img.src = piece.image.url;
          img.alt = "Formula";
          img.className = "inline rounded-md";
          img.style.width = `${piece.image.width * 1.4}px`;
          img.style.height = `${piece.image.height * 1.4}px`;
          sentence.appendChild(img);
        }
      }
    }
    para.appendChild(sentence);
    marks.attach("sentence", s.index, sentence);
    for (const f of s.figures) {
      const box = document.createElement("span");
      box.className = "flex justify-center";
      const img = document.createElement("img");
      img.src = f.image.url;
      img.alt = "Figure";
      img.loading = "lazy";
      img.setAttribute("data-fig", f.image.url);
      img.className = "m-4 cursor-zoom-in rounded-md";
      img.style.width = `${f.image.width * 1.3}px`;
      img.style.height = `${f.image.height * 1.3}px`;
      box.appendChild(img);
      para.appendChild(box);
    }
  }
  marks.attach("paragraph", p.index, para);
  return para;
}

export interface ReadAlongTextProps {
  layout: ReadAlongLayout;
  marks: ReadAlongMarks;
  /** A word was clicked: its chapter-wide index. */
  onWord?: (wordIndex: number) => void;
  /** A figure was clicked: its address. */
  onFigure?: (url: string) => void;
  /** Told how many paragraphs are in the page after each rendering slice. */
  onProgress?: (rendered: number, total: number) => void;
}

/**
 * The chapter's text. Its elements are built once per chapter outside
 * React, in time slices, and are never re-rendered for marking: the marks
 * toggle classes on them directly. Clicks are handled by delegation.
 */
export const ReadAlongText = memo(function ReadAlongText({
  layout,
  marks,
  onWord,
  onFigure,
  onProgress,
}: ReadAlongTextProps) {
  const container = useRef<HTMLDivElement>(null);
  const progress = useRef(onProgress);
  progress.current = onProgress;

  useLayoutEffect(() => {
    const root = container.current;
    if (!root) return;
    const total = layout.paragraphs.length;
    let next = 0;
    let cancel: (() => void) | null = null;
    const slice = () => {
      const until = performance.now() + SLICE_MS;
      const part = document.createDocumentFragment();
      do {
        part.appendChild(buildParagraph(layout.paragraphs[next], layout.wordTexts, marks));
        next += 1;
      } while (next < total && performance.now() < until);
      root.appendChild(part);
      progress.current?.(next, total);
      cancel = next < total ? nextTask(slice) : null;
    };
    if (total > 0) slice();
    else progress.current?.(0, 0);
    return () => {
      cancel?.();
      root.replaceChildren();
    };
  }, [layout, marks]);

  const onClick = useCallback(
    (e: MouseEvent<HTMLDivElement>) => {
      const target = e.target as Element;
      const fig = target.closest("[data-fig]");
      if (fig) {
        onFigure?.(fig.getAttribute("data-fig") ?? "");
        return;
      }
      const word = target.closest("[data-w]");
      if (word) onWord?.(Number(word.getAttribute("data-w")));
    },
    [onWord, onFigure],
  );

  return <div ref={container} className="ra-text" onClick={onClick} />;
});
