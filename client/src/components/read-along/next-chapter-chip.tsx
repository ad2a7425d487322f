import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { flatChildren, stepChapter } from "@/lib/playback/chapters";
import { useAudioStore } from "@/stores/audio-store";

/** Offers the chapter after the current one in flat order. */
export function NextChapterChip() {
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  const { loadAudio } = useAudioLoad();
  if (!audioItem || !chapter) return null;
  const next = stepChapter(flatChildren(audioItem.audioConversion?.chapters), chapter, 1);
  if (!next) return null;
  return (
    <div className="my-12 flex justify-center">
      {/* A long title is cut with an ellipsis, like the chapter's heading, so the chip never runs past
          the column; the whole title shows on hover. */}
      <Button variant="outline" className="max-w-full rounded-full" onClick={() => loadAudio(audioItem, next)}>
        <span className="truncate" title={next.title}>
          Next: {next.title}
        </span>
        <Icons.next className="size-4 shrink-0" aria-hidden="true" />
      </Button>
    </div>
  );
}
