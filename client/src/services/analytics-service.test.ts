import * as amplitude from "@amplitude/analytics-browser";
import { logger } from "@/lib/logger";
import {
  identifyLogUser,
  initAnalytics,
  resetAnalyticsForTests,
  trackLogAppOpened,
  trackLogSetPlaybackSpeed,
  trackLogStoppedPlayingAudio,
  trackLogUploadAudioInteraction,
} from "@/services/analytics-service";

const env = vi.hoisted(() => ({
  DEV: false,
  AMPLITUDE_API_KEY: "0123456789abcdef0123456789abcdef" as string | undefined,
}));
vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  get DEV() {
    return env.DEV;
  },
  get AMPLITUDE_API_KEY() {
    return env.AMPLITUDE_API_KEY;
  },
  ANALYTICS_CATEGORY: "webapp",
  AMPLITUDE_DEPLOYMENT_KEY: undefined,
}));
vi.mock("@/lib/utils", () => ({ envString: "production-desktop" }));
vi.mock("@amplitude/analytics-browser", () => {
  class Identify {
    ops: Array<[string, string, unknown]> = [];
    set(key: string, value: unknown) {
      this.ops.push(["set", key, value]);
      return this;
    }
    add(key: string, value: unknown) {
      this.ops.push(["add", key, value]);
      return this;
    }
  }
  return {
    Identify,
    init: vi.fn(() => ({ promise: Promise.resolve() })),
    getDeviceId: vi.fn(() => "device-1"),
    track: vi.fn(),
    setUserId: vi.fn(),
    identify: vi.fn(),
  };
});

type IdentifyOps = { ops: Array<[string, string, unknown]> };

beforeEach(() => {
  env.DEV = false;
  env.AMPLITUDE_API_KEY = "0123456789abcdef0123456789abcdef";
  resetAnalyticsForTests();
  vi.clearAllMocks();
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("analytics", () => {
  it("starts with all automatic tracking, holds earlier events and exposes the device id", async () => {
    trackLogSetPlaybackSpeed(1.5);
    expect(amplitude.track).not.toHaveBeenCalled();
    await initAnalytics();
    await Promise.resolve();
    expect(amplitude.init).toHaveBeenCalledWith("0123456789abcdef0123456789abcdef", {
      autocapture: { attribution: true, pageViews: true, sessions: true, formInteractions: true, fileDownloads: true },
    });
    expect(amplitude.track).toHaveBeenCalledWith("set_playback_speed", {
      category: "webapp",
      environment: "production-desktop",
      platform: "web",
      rate: 1.5,
    });
    expect(console.log).toHaveBeenCalledWith("Amplitude device id:", "device-1");
    expect(window.ampDeviceId).toBe("device-1");
  });

  it("sends everything raised before the client arrived, in the order it was raised", async () => {
    const calls: string[] = [];
    vi.mocked(amplitude.track).mockImplementation((name) => (calls.push(`track ${String(name)}`), undefined as never));
    vi.mocked(amplitude.setUserId).mockImplementation((id) => void calls.push(`user ${String(id)}`));
    vi.mocked(amplitude.identify).mockImplementation(
      (identity) => (
        calls.push(`identify ${(identity as unknown as IdentifyOps).ops.map((o) => o[1]).join(",")}`),
        undefined as never
      ),
    );
    trackLogAppOpened();
    identifyLogUser("u1", "ada@example.com");
    trackLogStoppedPlayingAudio({
      audio_item_id: "a1",
      listen_session_id: "s1",
      playback_rate: 1,
      real_world_duration_sec: 4,
      rate_modified_duration_sec: 4,
    });
    expect(calls).toEqual([]);
    await initAnalytics();
    trackLogSetPlaybackSpeed(2);
    expect(calls).toEqual([
      "track app_opened",
      "user u1",
      "identify user_id,email",
      "identify total_listen_time_sec,total_rate_modified_listen_time_sec",
      "track stopped_playing_audio",
      "track set_playback_speed",
    ]);
  });

  it("puts an event's own properties above the defaults", async () => {
    await initAnalytics();
    trackLogUploadAudioInteraction({ location: "web_extension", interaction: "link_submitted", platform: "extension" });
    expect(amplitude.track).toHaveBeenCalledWith("upload_audio_interaction", {
      category: "webapp",
      environment: "production-desktop",
      platform: "extension",
      location: "web_extension",
      interaction: "link_submitted",
    });
  });

  it("sends nothing in a development build", async () => {
    env.DEV = true;
    await initAnalytics();
    trackLogSetPlaybackSpeed(2);
    expect(logger.log).toHaveBeenCalledWith("Skipping tracking event in dev mode:", "set_playback_speed", { rate: 2 });
    expect(amplitude.track).not.toHaveBeenCalled();
  });

  it("loads nothing and sends nothing without an API key", async () => {
    env.AMPLITUDE_API_KEY = undefined;
    trackLogSetPlaybackSpeed(1);
    await initAnalytics();
    trackLogSetPlaybackSpeed(2);
    identifyLogUser("u1", "a@b.c");
    expect(amplitude.init).not.toHaveBeenCalled();
    expect(amplitude.track).not.toHaveBeenCalled();
    expect(amplitude.identify).not.toHaveBeenCalled();
  });

  it("keeps a failing send away from the caller", async () => {
    await initAnalytics();
    vi.mocked(amplitude.track).mockImplementationOnce(() => {
      throw new Error("offline");
    });
    const printed = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => trackLogSetPlaybackSpeed(1)).not.toThrow();
    expect(printed).toHaveBeenCalledWith("Error tracking event:", expect.any(Error));
  });

  it("identifies the user with id and e-mail", async () => {
    await initAnalytics();
    identifyLogUser("u1", "a@b.c");
    expect(amplitude.setUserId).toHaveBeenCalledWith("u1");
    const identity = vi.mocked(amplitude.identify).mock.calls[0][0] as unknown as IdentifyOps;
    expect(identity.ops).toEqual([
      ["set", "user_id", "u1"],
      ["set", "email", "a@b.c"],
    ]);
  });

  it("raises the listen-time totals before the stop event", async () => {
    await initAnalytics();
    trackLogStoppedPlayingAudio({
      audio_item_id: "a1",
      listen_session_id: "s1",
      playback_rate: 1.5,
      real_world_duration_sec: 10,
      rate_modified_duration_sec: 15,
    });
    const identity = vi.mocked(amplitude.identify).mock.calls[0][0] as unknown as IdentifyOps;
    expect(identity.ops).toEqual([
      ["add", "total_listen_time_sec", 10],
      ["add", "total_rate_modified_listen_time_sec", 15],
    ]);
    expect(vi.mocked(amplitude.identify).mock.invocationCallOrder[0]).toBeLessThan(
      vi.mocked(amplitude.track).mock.invocationCallOrder[0],
    );
  });
});
