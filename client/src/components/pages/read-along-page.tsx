import { ReadAlongContent } from "@/components/read-along/read-along-content";
import { useReadAlongRoute } from "@/hooks/read-along-route";
import { ReadAlongSideBar } from "@/components/read-along/read-along-side-bar";
import { ReadAlongTopBar } from "@/components/read-along/read-along-top-bar";
import { useAudioStore } from "@/stores/audio-store";

/** The chapter the player holds, marked as it is spoken; the address only matters when nothing is loaded. */
export function ReadAlongPage({ audioId, chapterId }: { audioId: string; chapterId: string }) {
  useReadAlongRoute(audioId, chapterId);
  const hasContent = useAudioStore((s) => !!s.audioItem && !!s.chapter);
  // The reading column gives way to the side bar: a chapter title kept on one
  // line must not widen it past the window. The view clips rather than hides
  // its overflow: the "Jump to current" button waits below it, and a hidden
  // overflow can still be scrolled, by focus moves among others, pulling the
  // top bar and the side bar up out of sight.
  return (
    <div className="relative grid h-full min-h-0 grid-cols-[minmax(0,1fr)_auto] grid-rows-[auto_1fr] overflow-clip">
      <ReadAlongTopBar className="col-start-1 row-start-1" />
      <ReadAlongSideBar className="col-start-2 row-span-2 row-start-1" />
      <div className="col-start-1 row-start-2 min-h-0">
        {hasContent ? <ReadAlongContent /> : <p className="p-4">Loading...</p>}
      </div>
    </div>
  );
}
