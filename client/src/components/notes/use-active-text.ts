import { useEffect, useRef, useState, type RefObject } from "react";
import { activeSpanAt, spanText, type ActiveSpan } from "@/lib/read-along/active-text";
import { chapterLayout } from "@/lib/read-along/layout";
import { audioPlayer } from "@/lib/audio-player";
import { useCurrentAudioChapterDetailsQuery } from "@/services/audio-service";

/** What was spoken at the last display frame: the position and the text at the chosen level. */
export interface SpokenFrame {
  positionSec: number;
  text: string | undefined;
}

/**
 * Follows the player once per display frame and keeps the latest frame in a
 * ref; the component re-renders only when the spoken text changes, so the
 * always-shown play bar does not redraw on every frame.
 */
export function useSpokenFrame(level: string): { text: string | undefined; frame: RefObject<SpokenFrame> } {
  const { query } = useCurrentAudioChapterDetailsQuery();
  const details = query.data;
  const frame = useRef<SpokenFrame>({ positionSec: audioPlayer.getPosition(), text: undefined });
  const [text, setText] = useState<string | undefined>(undefined);

  useEffect(() => {
    const layout = details ? chapterLayout(details) : null;
    let lastSec = Number.NaN;
    let lastSpan: ActiveSpan | null = null;
    let current: string | undefined;
    let handle = 0;
    const tick = () => {
      const sec = audioPlayer.getPosition();
      if (sec !== lastSec || lastSpan === null) {
        lastSec = sec;
        const span = layout ? activeSpanAt(layout, sec * 1000) : { paragraph: -1, sentence: -1 };
        if (!lastSpan || span.paragraph !== lastSpan.paragraph || span.sentence !== lastSpan.sentence) {
          lastSpan = span;
          current = layout ? spanText(layout, span, level) : undefined;
          setText(current);
        }
      }
      frame.current = { positionSec: sec, text: current };
      handle = requestAnimationFrame(tick);
    };
    tick();
    return () => cancelAnimationFrame(handle);
  }, [details, level]);

  return { text, frame };
}

/** The sentence or paragraph being spoken now; undefined before the chapter's details load or in a pause. */
export function useActiveText(level: string): string | undefined {
  return useSpokenFrame(level).text;
}
