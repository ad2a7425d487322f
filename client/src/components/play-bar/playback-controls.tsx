import { TooltipButton } from "@/components/audio/tooltip-button";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";
import { cn } from "@/lib/utils";
import { useAudioPlayerState } from "@/stores/audio-store";
import { skipChapter, togglePlayPause } from "@/components/play-bar/playback-actions";

export function PlaybackControls({ className }: { className?: string }) {
  const loader = useAudioLoad();
  const playing = useAudioPlayerState((s) => s.playing);
  const isLoading = useAudioPlayerState((s) => s.isLoading);

  return (
    <div className={cn("flex items-center gap-1 lg:gap-2", className)}>
      <TooltipButton
        variant="ghost"
        size="icon"
        toolTipContent="Previous Chapter"
        aria-label="Previous Chapter"
        onClick={() => skipChapter("previous", loader)}
      >
        <Icons.prev className="h-5 w-5" />
      </TooltipButton>
      <Button
        size="icon"
        aria-label={playing ? "Pause" : "Play"}
        onClick={togglePlayPause}
        className="h-12 w-12 shrink-0 rounded-full bg-primary text-white hover:bg-primary/90"
      >
        {isLoading ? (
          <Spinner className="h-5 w-5" />
        ) : playing ? (
          <Icons.pause className="h-5 w-5" />
        ) : (
          <Icons.play className="h-5 w-5" />
        )}
      </Button>
      <TooltipButton
        variant="ghost"
        size="icon"
        toolTipContent="Next Chapter"
        aria-label="Next Chapter"
        onClick={() => skipChapter("next", loader)}
      >
        <Icons.next className="h-5 w-5" />
      </TooltipButton>
    </div>
  );
}
