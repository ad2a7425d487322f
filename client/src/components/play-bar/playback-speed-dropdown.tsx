import { TooltipButton } from "@/components/audio/tooltip-button";
import { Button } from "@/components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from "@/components/ui/dropdown-menu";
import { Icons } from "@/components/ui/icons";
import { Slider } from "@/components/ui/slider";
import { Toggle } from "@/components/ui/toggle";
import { useAudioPrefs } from "@/stores/audio-store";
import {
  MAX_PLAYBACK_RATE,
  MIN_PLAYBACK_RATE,
  PLAYBACK_RATE_STEP,
  playbackRateLabel,
  setPlaybackRate,
} from "@/components/play-bar/playback-actions";

const PRESETS: readonly { label: string; rate: number }[] = [
  { label: "0.8", rate: 0.8 },
  { label: "0.9", rate: 0.9 },
  { label: "1.0", rate: 1.0 },
  { label: "1.3", rate: 1.3 },
  { label: "1.5", rate: 1.5 },
  { label: "2.0", rate: 2.0 },
];

export function PlaybackSpeedDropdown() {
  const rate = useAudioPrefs((s) => s.playbackRate);
  const shown = rate.toFixed(2);

  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <TooltipButton
          variant="ghost"
          toolTipContent="Playback Speed"
          // The name carries the shown rate too, so it can be found by what it shows.
          aria-label={`Playback Speed ${playbackRateLabel(rate)}`}
          className="gap-1 px-2"
        >
          <Icons.playbackSpeed className="h-5 w-5" aria-hidden="true" />
          <span className="text-sm tabular-nums">{playbackRateLabel(rate)}</span>
        </TooltipButton>
      </DropdownMenuTrigger>
      <DropdownMenuContent side="top" align="end" className="w-72 p-4">
        <div className="flex items-center justify-between">
          <span className="font-semibold">Playback Speed</span>
          <span className="text-sm tabular-nums text-muted-foreground">{shown}x</span>
        </div>
        <div className="mt-4 flex items-center gap-3">
          <Button
            variant="outline"
            size="icon"
            className="h-8 w-8 shrink-0 rounded-full"
            onClick={() => setPlaybackRate(rate - PLAYBACK_RATE_STEP)}
          >
            -
          </Button>
          <Slider
            min={MIN_PLAYBACK_RATE}
            max={MAX_PLAYBACK_RATE}
            step={PLAYBACK_RATE_STEP}
            value={[rate]}
            thumbLabel="Playback speed"
            onValueChange={([next]) => {
              if (next !== undefined) setPlaybackRate(next);
            }}
          />
          <Button
            variant="outline"
            size="icon"
            className="h-8 w-8 shrink-0 rounded-full"
            onClick={() => setPlaybackRate(rate + PLAYBACK_RATE_STEP)}
          >
            +
          </Button>
        </div>
        <div className="mt-4 flex justify-between gap-1">
          {PRESETS.map((preset) => (
            <Toggle
              key={preset.label}
              size="sm"
              variant="outline"
              pressed={shown === preset.rate.toFixed(2)}
              // A pressed preset sets its value again rather than releasing.
              onClick={() => setPlaybackRate(preset.rate)}
            >
              {preset.label}
            </Toggle>
          ))}
        </div>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
