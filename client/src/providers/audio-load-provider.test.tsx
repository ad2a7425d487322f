import { renderHook } from "@testing-library/react";
import { toast } from "sonner";
import { FakeAudioPlayer } from "@/test/fake-audio-player";
import type { PlayerErrorKind } from "@/lib/player-base";
import { PLAYER_ERROR_TEXTS, usePlayerErrorToasts } from "@/providers/audio-load-provider";

describe("player failures", () => {
  it.each(["load", "play", "stall"] as PlayerErrorKind[])("a %s failure is told in an error toast", (kind) => {
    const error = vi.spyOn(toast, "error").mockImplementation(() => 1);
    const player = new FakeAudioPlayer();
    const { unmount } = renderHook(() => usePlayerErrorToasts(player));
    player.fail(kind);
    expect(error).toHaveBeenCalledExactlyOnceWith(PLAYER_ERROR_TEXTS[kind]);
    unmount();
    player.fail(kind);
    expect(error).toHaveBeenCalledTimes(1);
    error.mockRestore();
  });
});
