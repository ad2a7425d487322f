// Only types come from the real module, so tests may replace that module with this fake.
import type { AudioLoadOptions, AudioPlayer, AudioPlayerState, PlayerErrorKind } from "@/lib/audio-player";

const IDLE: AudioPlayerState = { playing: false, isLoading: false, duration: 0, rate: 1, looping: false };

/** An in-memory stand-in for the player, driven by hand from tests. */
export class FakeAudioPlayer implements AudioPlayer {
  private state: AudioPlayerState = IDLE;
  private listeners = new Set<() => void>();
  private errorListeners = new Set<(kind: PlayerErrorKind) => void>();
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
    this.setState({ ...IDLE, isLoading: true });
  }

  /** The sound became ready; autoplay starts it. */
  ready(durationSec: number): void {
    const current = this.current;
    if (!current) return;
    this.setState({
      isLoading: false,
      duration: Math.ceil(durationSec * 10) / 10,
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
    this.setState(IDLE);
  }

  seek(seconds: number): void {
    if (!this.current || seconds < 0) return;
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

  getState(): AudioPlayerState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  onError(listener: (kind: PlayerErrorKind) => void): () => void {
    this.errorListeners.add(listener);
    return () => {
      this.errorListeners.delete(listener);
    };
  }

  /** The player gave up on its sound. */
  fail(kind: PlayerErrorKind): void {
    this.setState({ playing: false, isLoading: false });
    for (const listener of [...this.errorListeners]) listener(kind);
  }

  private setState(patch: Partial<AudioPlayerState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }
}
