import { cn } from "@/lib/utils";
import { AudioPreview } from "@/components/play-bar/audio-preview";
import { usePlaybackShortcuts } from "@/hooks/keyboard-shortcuts";
import { setVolume, togglePlayPause } from "@/components/play-bar/playback-actions";
import { PlaybackControls } from "@/components/play-bar/playback-controls";
import { PlaybackOptionsButtonGroup } from "@/components/play-bar/playback-options-button-group";
import { SeekBar } from "@/components/play-bar/seek-bar";
import { useAudioPrefs } from "@/stores/audio-store";

const VOLUME_KEY_STEP = 0.1;

/** The one set of playback controls, at the foot of every signed-in view. */
export function PlayBar({ className }: { className?: string }) {
  usePlaybackShortcuts({
    Space: togglePlayPause,
    ArrowUp: () => setVolume(useAudioPrefs.getState().volume + VOLUME_KEY_STEP),
    ArrowDown: () => setVolume(useAudioPrefs.getState().volume - VOLUME_KEY_STEP),
  });

  return (
    <footer
      className={cn(
        "relative z-10 flex h-[4.5rem] min-w-0 items-center gap-2 rounded-t-[3rem] bg-background px-8 shadow-2xl shadow-black/40 lg:gap-4",
        className,
      )}
    >
      {/* The preview and the seek bar give up width in proportion; the buttons never do. */}
      <AudioPreview />
      <PlaybackControls className="ml-auto shrink-0" />
      <SeekBar className="flex-1 sm:shrink sm:grow-0 sm:basis-1/2" />
      <PlaybackOptionsButtonGroup className="shrink-0" />
    </footer>
  );
}
