import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { getAudioDurationMs, isChapterBased } from "@/lib/audio-utils";
import { flatChildren } from "@/lib/playback/chapters";
import { formatTime } from "@/lib/utils";
import { trackLogSkipToChapter } from "@/services/analytics-service";
import { useAudioStore } from "@/stores/audio-store";

/** Every chapter of the current item in flat order, each with its duration. */
export function ChaptersSideBar() {
  const audioItem = useAudioStore((s) => s.audioItem);
  const { loadAudio } = useAudioLoad();
  if (!audioItem) return <p className="text-sm">No audio playing</p>;
  if (!isChapterBased(audioItem)) return <p className="text-sm">No chapters</p>;
  const chapters = flatChildren(audioItem.audioConversion.chapters);
  return (
    <ol className="flex flex-col gap-4" aria-label="Chapters">
      {chapters.map((chapter, i) => (
        <li key={`${chapter.chapter_id}-${i}`}>
          <Button
            variant="outline"
            className="grid h-auto w-full grid-cols-[1fr_auto] grid-rows-2 gap-x-2 px-3 py-2 text-left whitespace-normal"
            onClick={() => {
              loadAudio(audioItem, chapter);
              trackLogSkipToChapter();
            }}
          >
            <span className="font-bold">Chapter {i + 1}</span>
            <span className="text-right text-[#4b72eb]">
              {formatTime(getAudioDurationMs(audioItem, chapter) / 1000)}
            </span>
            {/* Cut to one line; the whole title shows on hover. */}
            <span className="min-w-0 truncate font-normal" title={chapter.title}>
              {chapter.title}
            </span>
            <Icons.next className="justify-self-end size-4" aria-hidden="true" />
          </Button>
        </li>
      ))}
    </ol>
  );
}
