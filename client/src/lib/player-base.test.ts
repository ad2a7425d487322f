import { IDLE_PLAYER_STATE, ObservablePlayer, type AudioPlayerState } from "@/lib/player-base";

class Probe extends ObservablePlayer {
  set(patch: Partial<AudioPlayerState>) {
    this.setState(patch);
  }
}

describe("ObservablePlayer", () => {
  it.each([
    { name: "an empty patch", patch: {}, notified: 0 },
    { name: "the values it already has", patch: { playing: false, rate: 1 }, notified: 0 },
    { name: "one changed value", patch: { playing: true }, notified: 1 },
    { name: "a changed and an unchanged value", patch: { rate: 1, duration: 3.5 }, notified: 1 },
  ])("notifies $notified time(s) for $name", ({ patch, notified }) => {
    const player = new Probe();
    const listener = vi.fn();
    player.subscribe(listener);
    player.set(patch);
    expect(listener).toHaveBeenCalledTimes(notified);
    expect(player.getState()).toEqual({ ...IDLE_PLAYER_STATE, ...patch });
  });

  it("keeps the same state object when nothing changes, so selectors do not re-render", () => {
    const player = new Probe();
    const before = player.getState();
    player.set({ looping: false });
    expect(player.getState()).toBe(before);
  });

  it("stops notifying a listener once it unsubscribes", () => {
    const player = new Probe();
    const listener = vi.fn();
    const unsubscribe = player.subscribe(listener);
    player.set({ playing: true });
    unsubscribe();
    player.set({ playing: false });
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
