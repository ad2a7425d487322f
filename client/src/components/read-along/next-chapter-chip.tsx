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
      <Button variant="outline" className="rounded-full" onClick={() => loadAudio(audioItem, next)}>
        Next: {next.title}
        <Icons.next className="size-4" aria-hidden="true" />
      </Button>
    </div>
  );
}
