import { useAtomValue } from "jotai";
import { Pause, Play } from "lucide-react";
import { useEffect, useState } from "react";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { ensureAudioItem, useLoadAudioAndNavigate } from "@/hooks/load-audio-and-navigate";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { togglePlayPause } from "@/components/play-bar/playback-actions";
import { SeekBar } from "@/components/play-bar/seek-bar";
import { Button } from "@/components/ui/button";
import { Spinner } from "@/components/ui/spinner";
import {
  recentConversionView,
  UPLOAD_SUCCESS_SHOWN_MS,
  UPLOAD_SUCCESS_WINDOW_MS,
} from "@/components/web-extension/popup-rules";
import { processingItemStatusString } from "@/lib/audio-utils";
import { logger } from "@/lib/logger";
import { useListAudioQuery, useProcessingQueueQuery } from "@/services/audio-service";
import { sessionConversionHistoryAtom } from "@/services/file-upload-service";
import { useAudioPlayerState, useAudioStore } from "@/stores/audio-store";

/** "Upload successful" for a few seconds after a fresh conversion arrives. */
function useFreshUploadNotice(id: string | undefined, updatedAtMs: number | undefined): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (id === undefined || updatedAtMs === undefined) return;
    if (updatedAtMs < Date.now() - UPLOAD_SUCCESS_WINDOW_MS) return;
    setShown(true);
    const timer = setTimeout(() => setShown(false), UPLOAD_SUCCESS_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [id, updatedAtMs]);
  return shown;
}

export function RecentConversionBox() {
  const history = useAtomValue(sessionConversionHistoryAtom);
  const library = useListAudioQuery().data?.data ?? [];
  const queue = useProcessingQueueQuery().data?.processingQueue ?? [];
  const currentItem = useAudioStore((s) => s.audioItem) ?? null;
  const playing = useAudioPlayerState((s) => s.playing);
  const { loadAudio } = useAudioLoad();
  const openInReadAlong = useLoadAudioAndNavigate();

  const view = recentConversionView({ history, nowMs: Date.now(), queue, library, currentItem });
  const freshUpload = useFreshUploadNotice(view?.latest?.id, view?.latest?.updated_at_ms);
  if (!view) return null;

  const complete = view.status === "complete";
  const showCover = !view.inProgress || !!view.item?.cover_img;
  const play = () => {
    try {
      loadAudio(ensureAudioItem(view.libraryItem), undefined, { autoplay: true });
    } catch (error) {
      logger.error("Failed to play the recent conversion", error);
    }
  };

  return (
    <section aria-label="Recent conversion" className="flex flex-col gap-3 rounded-xl border p-3">
      {freshUpload && <p className="text-sm font-medium text-[#17B26A]">Upload successful</p>}
      <div className="flex items-center gap-3">
        {showCover ? (
          <CoverImgWithBackground imgSrc={view.item?.cover_img} className="size-12 rounded-md" />
        ) : (
          <div className="flex size-12 shrink-0 items-center justify-center">
            <Spinner className="size-8" />
          </div>
        )}
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          <p className="truncate text-sm font-semibold">{view.title}</p>
          {!playing && !currentItem ? (
            <Button
              variant="ghost"
              size="sm"
              disabled={!complete}
              onClick={play}
              className="self-start px-0 text-primary"
            >
              <Play className="size-4" aria-hidden="true" />
              Play
            </Button>
          ) : (
            <div className="flex items-center gap-2">
              <SeekBar includeTimestamps={false} className="flex-1" />
              <Button variant="ghost" size="sm" disabled={!complete} onClick={togglePlayPause} className="px-1">
                {playing ? (
                  <Pause className="size-4" aria-hidden="true" />
                ) : (
                  <Play className="size-4" aria-hidden="true" />
                )}
                {playing ? "Pause" : "Play"}
              </Button>
            </div>
          )}
        </div>
      </div>
      <Button
        variant="outline"
        disabled={!complete}
        onClick={() => {
          if (view.item) openInReadAlong(view.item);
        }}
        className="w-full rounded-full"
      >
        {view.inProgress ? processingItemStatusString(view.status) : "or listen in webapp"}
      </Button>
    </section>
  );
}
