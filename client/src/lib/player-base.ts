// What the real player and the tests' stand-in share: the state every view
// sees and the one way it changes. Kept apart from the real player, which
// pulls in the media library, so a test can replace that module with the
// stand-in and still build the stand-in on this base.

/** What every view sees of the player; mirrored from the sound's own notifications. */
export interface AudioPlayerState {
  playing: boolean;
  /** From the start of a load until the sound can play. */
  isLoading: boolean;
  /** Seconds, rounded up to a tenth; 0 until the sound is ready. */
  duration: number;
  rate: number;
  looping: boolean;
}

export const IDLE_PLAYER_STATE: AudioPlayerState = Object.freeze({
  playing: false,
  isLoading: false,
  duration: 0,
  rate: 1,
  looping: false,
});

export const LOADING_PLAYER_STATE: AudioPlayerState = Object.freeze({
  ...IDLE_PLAYER_STATE,
  isLoading: true,
});

export function roundUpToTenth(seconds: number): number {
  if (!Number.isFinite(seconds) || seconds <= 0) return 0;
  // The epsilon keeps exact tenths (12.3 stored as 12.299999…) from moving up.
  return Math.ceil(seconds * 10 - 1e-9) / 10;
}

/** Why the player gave up on the sound it holds; the user is told. */
export type PlayerErrorKind = "load" | "play" | "stall";

/** State and listeners; a change that changes nothing notifies nobody. */
export abstract class ObservablePlayer {
  protected state: AudioPlayerState = IDLE_PLAYER_STATE;
  private listeners = new Set<() => void>();

  getState(): AudioPlayerState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private errorListeners = new Set<(kind: PlayerErrorKind) => void>();

  /** Every time the player gives up on its sound. */
  onError(listener: (kind: PlayerErrorKind) => void): () => void {
    this.errorListeners.add(listener);
    return () => {
      this.errorListeners.delete(listener);
    };
  }

  protected reportError(kind: PlayerErrorKind): void {
    for (const listener of [...this.errorListeners]) listener(kind);
  }

  protected setState(patch: Partial<AudioPlayerState>): void {
    const next = { ...this.state, ...patch };
    const keys = Object.keys(next) as (keyof AudioPlayerState)[];
    if (keys.every((k) => next[k] === this.state[k])) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}
