import { useEffect, useRef } from "react";
import { Slider } from "@/components/ui/slider";
import { audioPlayer } from "@/lib/audio-player";
import { setRealAudioDurationMs } from "@/lib/audio-utils";
import { cn, formatTime } from "@/lib/utils";
import { trackLogPlaybackControlsInteraction } from "@/services/analytics-service";
import { useAudioPlayerState, useAudioStore, useAudioTimeSec } from "@/stores/audio-store";
import { usePlaybackShortcuts } from "@/hooks/keyboard-shortcuts";

const ARROW_SEEK_SEC = 5;

// Left/Right act once however many seek bars are shown: the first one mounted answers.
const mountedSeekBars: symbol[] = [];

function useArrowSeekShortcuts(): void {
  const id = useRef(Symbol("seek-bar"));
  useEffect(() => {
    const me = id.current;
    mountedSeekBars.push(me);
    return () => {
      mountedSeekBars.splice(mountedSeekBars.indexOf(me), 1);
    };
  }, []);
  // No clamping here: the player ignores a negative target.
  const seekBy = (delta: number) => {
    if (mountedSeekBars[0] !== id.current) return;
    audioPlayer.seek(audioPlayer.getPosition() + delta);
  };
  usePlaybackShortcuts({
    ArrowLeft: () => seekBy(-ARROW_SEEK_SEC),
    ArrowRight: () => seekBy(ARROW_SEEK_SEC),
  });
}

export interface SeekBarProps {
  includeTimestamps?: boolean;
  className?: string;
  trackClassName?: string;
}

export function SeekBar({ includeTimestamps = true, className, trackClassName }: SeekBarProps) {
  const time = useAudioTimeSec();
  const duration = useAudioPlayerState((s) => s.duration);

  useArrowSeekShortcuts();

  // The real length, once known, replaces the estimate in the chapter list.
  useEffect(() => {
    const { audioItem, chapter } = useAudioStore.getState();
    if (audioItem && chapter) setRealAudioDurationMs(audioItem, chapter, duration * 1000);
  }, [duration]);

  const value = Math.min(Math.floor(time), duration);

  return (
    <div className={cn("flex min-w-0 items-center gap-1 lg:gap-2", className)}>
      {includeTimestamps && (
        <span className="hidden w-12 shrink-0 text-center text-xs text-muted-foreground sm:block">
          {formatTime(time)}
        </span>
      )}
      <Slider
        min={0}
        // An empty range has no positions to draw; it stays inert until a sound is ready.
        max={duration > 0 ? duration : 1}
        disabled={duration <= 0}
        step={1}
        value={[value]}
        thumbLabel="Seek"
        onValueChange={([next]) => {
          if (next === undefined) return;
          const target = Math.min(next, duration);
          trackLogPlaybackControlsInteraction("seek");
          audioPlayer.seek(target);
        }}
        trackClassName={cn("h-1.5", trackClassName)}
        thumbClassName="h-0 w-0 border-0 opacity-0"
        className="w-full"
      />
      {includeTimestamps && (
        <span className="hidden w-12 shrink-0 text-center text-xs text-muted-foreground sm:block">
          {formatTime(duration)}
        </span>
      )}
    </div>
  );
}
