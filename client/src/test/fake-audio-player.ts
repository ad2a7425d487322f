// Built on the real player's base, not on the real player: tests replace the
// real player's module with this stand-in, so it must not import that module
// for anything but types.
import type { AudioLoadOptions, AudioPlayer } from "@/lib/audio-player";
import type { PlayerErrorKind } from "@/lib/player-base";
import { IDLE_PLAYER_STATE, ObservablePlayer, roundUpToTenth } from "@/lib/player-base";

/** An in-memory stand-in for the player, driven by hand from tests. */
export class FakeAudioPlayer extends ObservablePlayer implements AudioPlayer {
  loads: { src: string; options: AudioLoadOptions }[] = [];
  position = 0;
  volume = 1;
  stopped = 0;
  private pendingSeek: number | null = null;

  get current(): { src: string; options: AudioLoadOptions } | undefined {
    return this.loads[this.loads.length - 1];
  }

  load(src: string, options: AudioLoadOptions): void {
    this.loads.push({ src, options });
    this.position = 0;
    this.pendingSeek = null;
    this.volume = options.volume;
    this.setState({ ...IDLE_PLAYER_STATE, isLoading: true });
  }

  /** The sound became ready; autoplay starts it. */
  ready(durationSec: number): void {
    const current = this.current;
    if (!current) return;
    this.setState({
      isLoading: false,
      duration: roundUpToTenth(durationSec),
      rate: current.options.rate,
      looping: false,
    });
    if (this.pendingSeek !== null) this.position = this.pendingSeek;
    this.pendingSeek = null;
    if (current.options.autoplay) this.setState({ playing: true });
  }

  /** The sound played to its end. */
  finish(): void {
    const current = this.current;
    if (!current) return;
    if (!this.state.looping) this.setState({ playing: false });
    current.options.onEnd();
  }

  /** The player gave up on its sound. */
  fail(kind: PlayerErrorKind): void {
    this.setState({ playing: false, isLoading: false });
    this.reportError(kind);
  }

  togglePlayPause(): void {
    if (!this.current) return;
    this.setState({ playing: !this.state.playing });
  }

  /** Like the real player, stopping drops the sound: nothing is loaded afterwards. */
  stop(): void {
    this.stopped += 1;
    this.loads = [];
    this.position = 0;
    this.pendingSeek = null;
    this.setState(IDLE_PLAYER_STATE);
  }

  seek(seconds: number): void {
    if (!this.current || !Number.isFinite(seconds) || seconds < 0) return;
    if (this.state.isLoading) this.pendingSeek = seconds;
    else this.position = seconds;
  }

  getPosition(): number {
    return this.current ? this.position : 0;
  }

  setRate(rate: number): void {
    if (!this.current) return;
    this.setState({ rate });
  }

  setVolume(volume: number): void {
    if (!this.current) return;
    this.volume = volume;
  }

  loop(on: boolean): void {
    if (!this.current) return;
    this.setState({ looping: on });
  }
}
