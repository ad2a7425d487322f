import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeChapterTree } from "@/test/audio-fixtures";
import { logger } from "@/lib/logger";
import { trackLogStartedPlayingAudio, trackLogStoppedPlayingAudio } from "@/services/analytics-service";
import { PlayTimeTracker, type PlaybackSnapshot } from "@/services/listen-session-service";

vi.mock("@/services/analytics-service", () => ({
  trackLogStartedPlayingAudio: vi.fn(),
  trackLogStoppedPlayingAudio: vi.fn(),
}));

describe("listen sessions", () => {
  let nowMs: number;
  let ids: number;
  const lib = makeChapterTree();
  const base: PlaybackSnapshot = {
    playing: false,
    rate: 1,
    duration: 120,
    position: 0,
    audioItem: lib.item,
    chapter: lib.a,
  };

  beforeEach(() => {
    nowMs = 1_000_000;
    ids = 0;
    vi.mocked(trackLogStartedPlayingAudio).mockClear();
    vi.mocked(trackLogStoppedPlayingAudio).mockClear();
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  const tracker = () =>
    new PlayTimeTracker(
      () => nowMs,
      () => `session-${++ids}`,
    );

  it("ten seconds at rate 1.5 count 10 real and 15 heard seconds", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, rate: 1.5, position: 4 });
    expect(trackLogStartedPlayingAudio).toHaveBeenCalledWith({
      audio_item_id: "item-1",
      chapter_id: "A",
      chapter_title: "Chapter A",
      listen_session_id: "session-1",
      playback_rate: 1.5,
      audio_duration: 120,
      starting_position: 4,
    });
    nowMs += 10_000;
    t.evaluate({ ...base, playing: false, rate: 1.5 });
    expect(trackLogStoppedPlayingAudio).toHaveBeenCalledWith({
      audio_item_id: "item-1",
      chapter_id: "A",
      listen_session_id: "session-1",
      playback_rate: 1.5,
      real_world_duration_sec: 10,
      rate_modified_duration_sec: 15,
    });
  });

  it("a rate change closes the session and opens one with a new id", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, rate: 1 });
    nowMs += 4_000;
    t.evaluate({ ...base, playing: true, rate: 2 });
    expect(trackLogStoppedPlayingAudio).toHaveBeenCalledWith(
      expect.objectContaining({ listen_session_id: "session-1", playback_rate: 1, real_world_duration_sec: 4 }),
    );
    expect(trackLogStartedPlayingAudio).toHaveBeenLastCalledWith(
      expect.objectContaining({ listen_session_id: "session-2", playback_rate: 2 }),
    );
  });

  it("changes that do not start or stop playback send nothing", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: false });
    t.evaluate({ ...base, playing: false, chapter: lib.b });
    t.evaluate({ ...base, playing: true, audioItem: undefined });
    expect(logger.error).toHaveBeenCalledWith("No audio item found, cannot start play time session");
    expect(trackLogStartedPlayingAudio).not.toHaveBeenCalled();
    expect(trackLogStoppedPlayingAudio).not.toHaveBeenCalled();
  });

  it("an item without chapters reports no chapter", () => {
    const t = tracker();
    t.evaluate({ ...base, playing: true, chapter: undefined });
    expect(trackLogStartedPlayingAudio).toHaveBeenCalledWith(
      expect.objectContaining({ chapter_id: undefined, chapter_title: undefined }),
    );
  });
});
