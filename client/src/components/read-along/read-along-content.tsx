import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { Button } from "@/components/ui/button";
import { audioPlayer } from "@/lib/audio-player";
import { ApiException } from "@/lib/exceptions";
import { cn } from "@/lib/utils";
import { useCurrentAudioChapterDetailsQuery } from "@/services/audio-service";
import { useAudioPositionEffect, useAudioPrefs, type FontSize } from "@/stores/audio-store";
import { FigurePreview } from "./figure-preview";
import { chapterLayout } from "@/lib/read-along/layout";
import { ReadAlongMarks } from "./read-along-marks";
import { ReadAlongText } from "./read-along-text";
import { NextChapterChip } from "./next-chapter-chip";

const TEXT_SIZE: Record<FontSize, string> = {
  small: "text-[0.875rem]",
  medium: "text-[1rem]",
  large: "text-[1.125rem]",
};

/** Scroll spacing above the followed paragraph (0.25rem). */
function scrollSpacingPx(): number {
  return 0.25 * parseFloat(getComputedStyle(document.documentElement).fontSize || "16");
}

/** Moves the marks with the position, every frame, without rendering anything. */
export function useReadAlongMarksFollowPlayer(marks: ReadAlongMarks | null): void {
  useAudioPositionEffect(useCallback((seconds: number) => marks?.update(seconds * 1000), [marks]));
}

export function ReadAlongContent() {
  const { query, chapter, audioItem } = useCurrentAudioChapterDetailsQuery();
  const fontSize = useAudioPrefs((s) => s.fontSize);
  const details = query.data;
  const layout = useMemo(() => (details ? chapterLayout(details) : null), [details]);
  const marks = useMemo(() => (layout ? new ReadAlongMarks(layout) : null), [layout]);
  useReadAlongMarksFollowPlayer(marks);

  const viewport = useRef<HTMLDivElement>(null);
  const [current, setCurrent] = useState<HTMLElement | null>(null);
  const [jumpShown, setJumpShown] = useState(false);
  const [figure, setFigure] = useState<string | null>(null);
  const [figureScale, setFigureScale] = useState(1);

  useLayoutEffect(() => {
    if (!marks) return;
    marks.onCurrentParagraph((_, element) => setCurrent(element));
    setCurrent(marks.currentParagraphElement());
    return () => marks.onCurrentParagraph(null);
  }, [marks]);

  const scrollToCurrent = useCallback((el: HTMLElement | null) => {
    const view = viewport.current;
    if (!el || !view) return;
    const top = view.scrollTop + el.getBoundingClientRect().top - view.getBoundingClientRect().top - scrollSpacingPx();
    view.scrollTo({ top, behavior: "smooth" });
  }, []);

  // "Jump to current" shows exactly while none of the current paragraph is in sight.
  useEffect(() => {
    const view = viewport.current;
    if (!current || !view) return;
    const watch = new IntersectionObserver(
      (entries) => {
        const entry = entries[entries.length - 1];
        setJumpShown(!(entry.isIntersecting && entry.intersectionRatio > 0));
      },
      { root: view, threshold: [0, 0.001] },
    );
    watch.observe(current);
    return () => watch.disconnect();
  }, [current]);

  // Follow paragraph by paragraph while the reader keeps the current one in sight.
  useEffect(() => {
    if (!jumpShown) scrollToCurrent(current);
  }, [current, jumpShown, scrollToCurrent]);

  // The side bar opening or closing, or the window resized, reflows the text under a
  // reader who is following: the current paragraph is brought back to the top, rather
  // than carried out of sight by the reflow, which would stop the following.
  const column = useRef<HTMLDivElement>(null);
  const following = useRef({ on: false, paragraph: null as HTMLElement | null });
  useEffect(() => {
    following.current = { on: !jumpShown, paragraph: current };
  }, [current, jumpShown]);
  useEffect(() => {
    const el = column.current;
    if (!el) return;
    let width: number | null = null;
    const watch = new ResizeObserver((entries) => {
      const now = entries[entries.length - 1].contentRect.width;
      const changed = width !== null && now !== width;
      width = now;
      if (changed && following.current.on) scrollToCurrent(following.current.paragraph);
    });
    watch.observe(el);
    return () => watch.disconnect();
  }, [scrollToCurrent]);

  const onWord = useCallback(
    (index: number) => {
      if (layout) audioPlayer.seek(layout.wordStarts[index] / 1000);
    },
    [layout],
  );

  let body;
  if (query.isPending) {
    body = <LoadingComponent className="min-h-64" spinnerClassName="size-10" />;
  } else if (query.isError && !details) {
    body = <ErrorComponent header={ApiException.getErrorMessage(query.error, "Failed to get chapter details.")} />;
  } else if (layout && marks) {
    body = (
      <>
        <ReadAlongText
          key={`${audioItem?.audioConversionID}/${chapter?.chapter_id}`}
          layout={layout}
          marks={marks}
          onWord={onWord}
          onFigure={setFigure}
        />
      </>
    );
  }

  return (
    <>
      <div
        ref={viewport}
        className="h-full min-h-0 scroll-py-1 overflow-y-auto bg-[#F9FAFB]"
        data-testid="read-along-scroll"
      >
        <div ref={column} className={cn("mx-auto max-w-[80rem] p-2 md:p-4 lg:px-16", TEXT_SIZE[fontSize])}>
          {/* Both titles are cut to one line; the whole of each shows on hover. */}
          {chapter?.title && (
            <h1 className="truncate text-center text-[1.5rem] font-bold" title={chapter.title}>
              {chapter.title}
            </h1>
          )}
          {audioItem?.title && (
            <h2
              className="truncate text-center text-[1.125rem] font-semibold text-secondary-foreground"
              title={audioItem.title}
            >
              {audioItem.title}
            </h2>
          )}
          {body}
          <NextChapterChip />
        </div>
      </div>
      <Button
        className={cn(
          "absolute right-8 bottom-5 z-20 h-6 rounded-full px-3 text-xs transition-transform duration-300",
          !jumpShown && "pointer-events-none translate-y-96",
        )}
        aria-hidden={!jumpShown}
        tabIndex={jumpShown ? 0 : -1}
        onClick={() => scrollToCurrent(marks?.currentParagraphElement() ?? null)}
      >
        Jump to current
      </Button>
      <FigurePreview url={figure} scale={figureScale} onScale={setFigureScale} onClose={() => setFigure(null)} />
    </>
  );
}
