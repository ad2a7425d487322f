import { VolumeX } from "lucide-react";
import { useState } from "react";
import { TooltipToggle } from "@/components/audio/tooltip-toggle";
import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { Slider } from "@/components/ui/slider";
import { Toggle } from "@/components/ui/toggle";
import { audioPlayer } from "@/lib/audio-player";
import { logger } from "@/lib/logger";
import { cn } from "@/lib/utils";
import { useAudioPrefs, useAudioStore } from "@/stores/audio-store";
import { useFeatureFlag } from "@/stores/feature-flag-store";
import { AddAudioNoteButton } from "@/components/play-bar/add-audio-note-button";
import { setVolume } from "@/components/play-bar/playback-actions";
import { PlaybackSpeedDropdown } from "@/components/play-bar/playback-speed-dropdown";
import { useMediaQuery } from "@/hooks/use-media-query";

interface TogglesState {
  shufflePressed: boolean;
  setShufflePressed: (pressed: boolean) => void;
  loopPressed: boolean;
  setLoopPressed: (pressed: boolean) => void;
}

export function PlaybackOptionsButtonGroup({ className }: { className?: string }) {
  const narrow = useMediaQuery("(max-width: 768px)");
  // Held here, so the toggles keep their pressed state when the popover below closes.
  const [shufflePressed, setShufflePressed] = useState(false);
  const [loopPressed, setLoopPressed] = useState(false);
  const toggles = { shufflePressed, setShufflePressed, loopPressed, setLoopPressed };
  if (!narrow) return <PlaybackOptions className={className} {...toggles} />;
  // Too narrow for the row: the same options open from one button, so speed,
  // note capture and volume stay within reach.
  return (
    <div className={cn("flex items-center", className)}>
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="ghost">Options</Button>
        </PopoverTrigger>
        <PopoverContent side="top" align="end" className="w-auto">
          <PlaybackOptions {...toggles} />
        </PopoverContent>
      </Popover>
    </div>
  );
}

function PlaybackOptions({
  className,
  shufflePressed,
  setShufflePressed,
  loopPressed,
  setLoopPressed,
}: TogglesState & { className?: string }) {
  const [showShuffle] = useFeatureFlag("SHOW_SHUFFLE");
  const [showLoop] = useFeatureFlag("SHOW_LOOP");
  const volume = useAudioPrefs((s) => s.volume);
  const setShuffle = useAudioStore((s) => s.setShuffle);

  const muted = volume === 0;
  return (
    <div className={cn("flex items-center gap-1", className)}>
      <PlaybackSpeedDropdown />
      {showShuffle && (
        <Toggle
          aria-label="Shuffle"
          pressed={shufflePressed}
          onPressedChange={(pressed) => {
            setShufflePressed(pressed);
            setShuffle(pressed);
          }}
        >
          <Icons.shuffle className="h-5 w-5" />
        </Toggle>
      )}
      {showLoop && (
        <TooltipToggle
          toolTipContent="Loop"
          aria-label="Loop"
          pressed={loopPressed}
          onPressedChange={(pressed) => {
            setLoopPressed(pressed);
            audioPlayer.loop(pressed);
            logger.log(`Loop toggled: ${pressed}`);
          }}
        >
          <Icons.repeat className="h-5 w-5" />
        </TooltipToggle>
      )}
      <AddAudioNoteButton />
      <TooltipToggle
        toolTipContent={muted ? "Unmute" : "Mute"}
        aria-label={muted ? "Unmute" : "Mute"}
        pressed={muted}
        onPressedChange={(pressed) => {
          // The earlier volume is not remembered: unmuting always gives half.
          setVolume(pressed ? 0 : 0.5);
          logger.log(`Volume toggled: ${pressed}`);
        }}
      >
        {muted ? <VolumeX className="h-5 w-5" /> : <Icons.volume className="h-5 w-5" />}
      </TooltipToggle>
      <Slider
        min={0}
        max={1}
        step={0.01}
        value={[volume]}
        thumbLabel="Volume"
        onValueChange={([next]) => {
          if (next !== undefined) setVolume(next);
        }}
        // Narrower below 1024 px so the seek bar keeps a usable length in an 800 px window.
        className="w-16 lg:w-28"
        trackClassName="h-1.5"
        rangeClassName="bg-foreground"
        thumbClassName="h-0 w-0 border-0 opacity-0"
      />
    </div>
  );
}
