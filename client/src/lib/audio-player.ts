import { Howl, Howler } from "howler";
import { BACKEND_URL } from "@/lib/env";
import {
  IDLE_PLAYER_STATE,
  LOADING_PLAYER_STATE,
  ObservablePlayer,
  roundUpToTenth,
  type AudioPlayerState,
} from "@/lib/player-base";

// howler "unlocks" audio on the page's first click or key press by reloading
// every media element it holds: a sound loaded before that gesture is reset to
// its start, and a seek made by the same gesture (a word click) is lost. Every
// sound here streams through a media element; the desktop host allows
// autoplay, and browsers gate media on the page's user activation, which the
// gesture itself grants. The reload buys nothing here, so it is off.
Howler.autoUnlock = false;

export interface AudioLoadOptions {
  autoplay: boolean;
  /** Always streamed through the media element; never decoded whole. */
  html5: true;
  rate: number;
  volume: number;
  onEnd: () => void;
}

/** The one process-wide player; holds at most one sound. */
export interface AudioPlayer {
  load(src: string, options: AudioLoadOptions): void;
  togglePlayPause(): void;
  stop(): void;
  seek(seconds: number): void;
  getPosition(): number;
  setRate(rate: number): void;
  setVolume(volume: number): void;
  loop(on: boolean): void;
  getState(): AudioPlayerState;
  subscribe(listener: () => void): () => void;
}

/**
 * Addresses from the service are absolute; a relative one is resolved against
 * the service, never the page, because the desktop host's own scheme cannot
 * feed a media element.
 */
export function resolveMediaUrl(src: string, base: string = BACKEND_URL): string {
  if (/^[a-z][a-z0-9+.-]*:/i.test(src)) return src;
  try {
    return new URL(src, base).toString();
  } catch {
    return src;
  }
}

function hasExtension(src: string): boolean {
  const path = src.split(/[?#]/, 1)[0] ?? "";
  return /\.[a-z0-9]{2,5}$/i.test(path.slice(path.lastIndexOf("/") + 1));
}

export class HowlerAudioPlayer extends ObservablePlayer implements AudioPlayer {
  private sound: Howl | null = null;
  private soundId: number | undefined;
  /** What the user asked for while the sound is not ready yet. */
  private wantsPlay = false;
  /** Kept for diagnostics only; the program never reads it. */
  lastError: unknown = null;

  load(src: string, options: AudioLoadOptions): void {
    this.release();
    this.setState(LOADING_PLAYER_STATE);
    this.lastError = null;
    this.wantsPlay = options.autoplay;

    const url = resolveMediaUrl(src);
    const sound: Howl = new Howl({
      src: [url],
      html5: options.html5,
      // The service's narration is MP3; its addresses need not carry an extension.
      format: hasExtension(url) ? undefined : ["mp3"],
      autoplay: false,
      preload: true,
      loop: false,
      rate: options.rate,
      volume: options.volume,
      onload: () => {
        if (this.sound !== sound) return;
        this.setState({
          isLoading: false,
          duration: roundUpToTenth(sound.duration()),
          rate: sound.rate(),
          looping: sound.loop(),
        });
      },
      onplay: () => {
        if (this.sound !== sound) return;
        this.setState({ playing: true, isLoading: false });
      },
      onpause: () => {
        if (this.sound !== sound) return;
        this.setState({ playing: false });
      },
      onstop: () => {
        if (this.sound !== sound) return;
        this.setState({ playing: false });
      },
      onend: () => {
        if (this.sound !== sound) return;
        if (!sound.loop()) {
          this.wantsPlay = false;
          this.setState({ playing: false });
        }
        options.onEnd();
      },
      onrate: () => {
        if (this.sound !== sound || this.state.isLoading) return;
        this.setState({ rate: sound.rate() });
      },
      onloaderror: (_id, error) => {
        if (this.sound !== sound) return;
        this.lastError = error;
        this.wantsPlay = false;
        this.setState({ isLoading: false, playing: false });
      },
      onplayerror: (_id, error) => {
        if (this.sound !== sound) return;
        this.lastError = error;
        this.wantsPlay = false;
        this.setState({ isLoading: false, playing: false });
      },
    });
    this.sound = sound;
    if (options.autoplay) this.soundId = sound.play();
  }

  togglePlayPause(): void {
    const sound = this.sound;
    if (!sound) return;
    const playing =
      sound.state() === "loaded" && this.soundId !== undefined ? sound.playing(this.soundId) : this.wantsPlay;
    if (playing) {
      this.wantsPlay = false;
      if (this.soundId !== undefined) sound.pause(this.soundId);
    } else {
      this.wantsPlay = true;
      this.soundId = this.soundId === undefined ? sound.play() : sound.play(this.soundId);
    }
  }

  /**
   * Only sign-out stops the player, so the sound goes with it: left loaded,
   * the next account's play button would play the previous account's
   * narration and the play bar would keep showing its length.
   */
  stop(): void {
    this.wantsPlay = false;
    this.release();
    this.setState(IDLE_PLAYER_STATE);
  }

  seek(seconds: number): void {
    if (!this.sound || !Number.isFinite(seconds) || seconds < 0) return;
    // Howler queues a seek made before the sound is ready and applies it on load.
    this.sound.seek(seconds);
  }

  getPosition(): number {
    const sound = this.sound;
    if (!sound || sound.state() !== "loaded") return 0;
    const pos = sound.seek();
    return typeof pos === "number" && Number.isFinite(pos) ? pos : 0;
  }

  setRate(rate: number): void {
    this.sound?.rate(rate);
  }

  setVolume(volume: number): void {
    this.sound?.volume(volume);
  }

  loop(on: boolean): void {
    if (!this.sound) return;
    this.sound.loop(on);
    this.setState({ looping: on });
  }

  /** Drops the current sound so that nothing it does later can reach us. */
  private release(): void {
    const old = this.sound;
    this.sound = null;
    this.soundId = undefined;
    if (!old) return;
    old.off();
    old.stop();
    old.unload();
  }
}

export const audioPlayer: AudioPlayer = new HowlerAudioPlayer();
