import { Howl, Howler } from "howler";
import { BACKEND_URL } from "@/lib/env";
import {
  IDLE_PLAYER_STATE,
  LOADING_PLAYER_STATE,
  ObservablePlayer,
  roundUpToTenth,
  type AudioPlayerState,
  type PlayerErrorKind,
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
  /** Every time the player gives up on its sound. */
  onError(listener: (kind: PlayerErrorKind) => void): () => void;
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

function pageHasHadAGesture(): boolean {
  const activation = typeof navigator === "undefined" ? undefined : navigator.userActivation;
  return activation ? activation.hasBeenActive : true;
}

function hasExtension(src: string): boolean {
  const path = src.split(/[?#]/, 1)[0] ?? "";
  return /\.[a-z0-9]{2,5}$/i.test(path.slice(path.lastIndexOf("/") + 1));
}

/**
 * Seconds a wanted sound may sit without its position moving (loading,
 * buffering, or a media pipeline that never starts) before the player
 * loads it again where it was, and then, still stuck, gives up and says so.
 */
export const STALL_SECONDS = 10;

const HAVE_FUTURE_DATA = 3;

/** What howler keeps of one playing sound; not in its published types. */
interface HowlInternals {
  _sounds?: { _id: number; _node?: HTMLMediaElement }[];
}

/**
 * Workaround: a media element that WebKitGTK paused and then moved holds a
 * single frame (HAVE_CURRENT_DATA) and buffers no further until it is told to
 * play, while howler waits for it to say it can play through before telling
 * it to: neither moves and the sound never starts. Telling the element to
 * play lets it buffer; howler then starts it as usual. Remove once howler
 * plays an html5 sound that has enough data for its current frame.
 */
function startElementHowlerWaitsFor(sound: Howl, id: number): void {
  const node = (sound as unknown as HowlInternals)._sounds?.find((s) => s._id === id)?._node;
  if (!node || !node.paused || node.readyState >= HAVE_FUTURE_DATA) return;
  // Howler reports a refusal itself, from its own play() once the element is ready.
  node.play()?.catch(() => {});
}

export class HowlerAudioPlayer extends ObservablePlayer implements AudioPlayer {
  private sound: Howl | null = null;
  private soundId: number | undefined;
  /**
   * Whether the user wants the sound to play. It decides play/pause: howler's
   * own playing flag turns true before the media element has started and
   * stays true while a pause waits behind that start, so a second press
   * would pause once more instead of playing.
   */
  private wantsPlay = false;
  private current: { src: string; options: AudioLoadOptions } | null = null;
  private watchdog: ReturnType<typeof setInterval> | undefined;
  private lastSeen = -1;
  private stuckSeconds = 0;
  private reloaded = false;
  private loadedOnce = false;
  /** Kept for diagnostics only; the program never reads it. */
  lastError: unknown = null;

  load(src: string, options: AudioLoadOptions): void {
    this.reloaded = false;
    this.open(src, options, 0);
  }

  private open(src: string, options: AudioLoadOptions, startAt: number): void {
    this.release();
    this.setState(LOADING_PLAYER_STATE);
    this.loadedOnce = false;
    this.lastError = null;
    this.wantsPlay = options.autoplay;
    this.current = { src, options };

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
        this.loadedOnce = true;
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
        this.giveUp(error, "load");
      },
      onplayerror: (_id, error) => {
        if (this.sound !== sound) return;
        // A page no one has touched yet may not start sound by itself
        // (browsers' autoplay rule): the play button is the answer, not an
        // error. Howler may also report one refusal twice.
        const told = this.wantsPlay && pageHasHadAGesture();
        this.giveUp(error, told ? "play" : null);
      },
    });
    this.sound = sound;
    if (startAt > 0) sound.seek(startAt);
    if (options.autoplay) this.play();
  }

  togglePlayPause(): void {
    const sound = this.sound;
    if (!sound) return;
    if (this.wantsPlay) {
      this.wantsPlay = false;
      this.stopWatching();
      if (this.soundId !== undefined) sound.pause(this.soundId);
    } else {
      // Each press may load a stuck sound once more.
      this.reloaded = false;
      this.play();
    }
  }

  private play(): void {
    const sound = this.sound;
    if (!sound) return;
    this.wantsPlay = true;
    const wasReady = sound.state() === "loaded";
    this.soundId = this.soundId === undefined ? sound.play() : sound.play(this.soundId);
    // A ready sound that howler put back to loading waits on its media element.
    if (wasReady && sound.state() === "loading") startElementHowlerWaitsFor(sound, this.soundId);
    this.watch();
  }

  private giveUp(error: unknown, kind: PlayerErrorKind | null): void {
    this.lastError = error;
    this.wantsPlay = false;
    this.stopWatching();
    if (this.soundId !== undefined) this.sound?.pause(this.soundId);
    this.setState({ isLoading: false, playing: false });
    if (kind) this.reportError(kind);
  }

  /** While the sound is wanted, checks once a second that its position moves. */
  private watch(): void {
    this.lastSeen = -1;
    this.stuckSeconds = 0;
    if (this.watchdog !== undefined) return;
    this.watchdog = setInterval(() => this.checkProgress(), 1000);
  }

  private stopWatching(): void {
    if (this.watchdog !== undefined) clearInterval(this.watchdog);
    this.watchdog = undefined;
  }

  private checkProgress(): void {
    if (!this.sound || !this.wantsPlay || !this.current) return this.stopWatching();
    const position = this.getPosition();
    if (position !== this.lastSeen) {
      this.lastSeen = position;
      this.stuckSeconds = 0;
      return;
    }
    this.stuckSeconds += 1;
    if (this.stuckSeconds < STALL_SECONDS) return;
    if (!this.reloaded) {
      // A fresh media element gets a fresh pipeline and request.
      this.reloaded = true;
      this.open(this.current.src, { ...this.current.options, autoplay: true }, position);
      return;
    }
    this.giveUp("no progress", "stall");
  }

  /**
   * Only sign-out stops the player, so the sound goes with it: left loaded,
   * the next account's play button would play the previous account's
   * narration and the play bar would keep showing its length.
   */
  stop(): void {
    this.wantsPlay = false;
    this.current = null;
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
    // Once loaded, a sound howler sets back to loading (its media element
    // buffering again after a pause or a seek) is still where it stands: the
    // play bar, the marks and a reload after a stall keep that place.
    if (!sound || !(this.loadedOnce || sound.state() === "loaded")) return 0;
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
    this.stopWatching();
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
