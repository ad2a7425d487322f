import { Link } from "@tanstack/react-router";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { cn } from "@/lib/utils";
import { useAudioStore } from "@/stores/audio-store";

/** What is playing, linking to its read-along view. */
export function AudioPreview({ className }: { className?: string }) {
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  const boxClass = cn("hidden min-w-40 shrink basis-96 items-center gap-3 sm:flex", className);

  const content = (
    <>
      <CoverImgWithBackground imgSrc={audioItem?.cover_img ?? ""} className="size-12 rounded-md" />
      {audioItem ? (
        <div className="min-w-0">
          <p className="truncate font-bold">{audioItem.title ?? DEFAULT_TITLE}</p>
          <p className="truncate text-sm text-muted-foreground">{chapter?.title ?? ""}</p>
        </div>
      ) : (
        <p className="line-clamp-2 min-w-0 text-sm">Start by uploading a file</p>
      )}
    </>
  );

  if (audioItem && chapter) {
    return (
      <Link
        to="/readalong/$audioId/$chapterId"
        params={{ audioId: audioItem.audioConversionID, chapterId: chapter.chapter_id }}
        className={boxClass}
      >
        {content}
      </Link>
    );
  }
  return (
    <Link to="/" className={boxClass}>
      {content}
    </Link>
  );
}
