import type { ExperimentClient } from "@amplitude/experiment-js-client";
import { AMPLITUDE_API_KEY, AMPLITUDE_DEPLOYMENT_KEY, ANALYTICS_CATEGORY, DEV, MODE } from "@/lib/env";
import { logger } from "@/lib/logger";
import { envString } from "@/lib/utils";

type AnalyticsSdk = typeof import("@amplitude/analytics-browser");
type EventProperties = Record<string, unknown>;

declare global {
  interface Window {
    ampDeviceId?: string;
  }
}

/** The experiment client; nothing unless a deployment key is configured. */
export let ampExperiment: ExperimentClient | undefined;

// The SDK is loaded on demand so it stays out of the entry script. Calls made
// before it has started are held here and replayed in order.
let sdk: AnalyticsSdk | undefined;
let pending: Array<(client: AnalyticsSdk) => void> = [];
let accepting = true;

// Bounds the held calls should start-up never come.
const MAX_PENDING = 500;

function withSdk(action: (client: AnalyticsSdk) => void): void {
  if (sdk) action(sdk);
  else if (accepting && pending.length < MAX_PENDING) pending.push(action);
}

function flushPending(client: AnalyticsSdk): void {
  const queued = pending;
  pending = [];
  for (const action of queued) action(client);
}

function dropPending(): void {
  accepting = false;
  pending = [];
}

/**
 * Start-up of analytics. Without an API key (local builds) nothing is loaded
 * and nothing is ever sent.
 */
export async function initAnalytics(): Promise<void> {
  const apiKey = AMPLITUDE_API_KEY;
  if (!apiKey) {
    dropPending();
    return;
  }
  try {
    const client = await import("@amplitude/analytics-browser");
    const started = client.init(apiKey, {
      autocapture: {
        attribution: true,
        pageViews: true,
        sessions: true,
        formInteractions: true,
        fileDownloads: true,
      },
    }).promise;
    sdk = client;
    flushPending(client);
    void started.then(
      () => {
        const deviceId = client.getDeviceId();
        console.log("Amplitude device id:", deviceId);
        window.ampDeviceId = deviceId;
      },
      (error: unknown) => console.error("Error initializing amplitude experiment:", error),
    );

    if (AMPLITUDE_DEPLOYMENT_KEY) {
      const { Experiment } = await import("@amplitude/experiment-js-client");
      const experiment = Experiment.initializeWithAmplitudeAnalytics(AMPLITUDE_DEPLOYMENT_KEY, {
        debug: DEV || MODE === "staging",
      });
      experiment.start().catch((error: unknown) => {
        console.error("Error starting amplitude experiment:", error);
      });
      ampExperiment = experiment;
    }
  } catch (error) {
    console.error("Error initializing amplitude experiment:", error);
    ampExperiment = undefined;
    if (!sdk) dropPending();
  }
}

/** Properties every event carries, beneath its own. */
export function defaultEventProperties(): EventProperties {
  return { category: ANALYTICS_CATEGORY, environment: envString, platform: "web" };
}

/** The common sender: never throws into the caller. */
export function trackLog(eventName: string, properties: EventProperties = {}): void {
  try {
    if (DEV) {
      logger.log("Skipping tracking event in dev mode:", eventName, properties);
      return;
    }
    logger.log("Event: ", eventName, properties);
    const eventProperties = { ...defaultEventProperties(), ...properties };
    withSdk((client) => {
      try {
        client.track(eventName, eventProperties);
      } catch (error) {
        console.error("Error tracking event:", error);
      }
    });
  } catch (error) {
    console.error("Error tracking event:", error);
  }
}

/** Identity after an interactive sign-in (not after a restored session). */
export function identifyLogUser(userId: string, email: string): void {
  logger.log("identifyUser:", userId);
  const identifyNow = (client: AnalyticsSdk) => {
    try {
      client.setUserId(userId);
      const identity = new client.Identify();
      identity.set("user_id", userId);
      identity.set("email", email);
      client.identify(identity);
    } catch (error) {
      logger.error("Error identifying user:", error);
    }
  };
  try {
    withSdk(identifyNow);
  } catch (error) {
    logger.error("Error identifying user:", error);
  }
}

/**
 * Raises the two listen-time totals on the user's profile. Called by
 * `trackLogStoppedPlayingAudio` ahead of its event; do not call it again.
 */
export function addListenTimeTotals(realWorldDurationSec: number, rateModifiedDurationSec: number): void {
  if (DEV) return;
  withSdk((client) => {
    try {
      const identity = new client.Identify();
      identity.add("total_listen_time_sec", realWorldDurationSec);
      identity.add("total_rate_modified_listen_time_sec", rateModifiedDurationSec);
      client.identify(identity);
    } catch (error) {
      logger.error("Error identifying user:", error);
    }
  });
}

// ---------------------------------------------------------------------------
// The event catalogue
// ---------------------------------------------------------------------------

export type UploadInteractionLocation =
  | "nav_side_bar_collapsed_dropzone"
  | "nav_side_bar_dropzone"
  | "upload_file_dialog"
  | "link_dialog"
  | "app_bar_btn_drop_down"
  | "forward_email_dialog"
  | "web_extension";

export type UploadInteraction =
  "file_dropzone" | "link_pasted" | "link_submitted" | "dialog_opened" | "drop_down_opened" | "forward_email_copied";

export interface TrackedFile {
  name: string;
  size: number;
  type: string;
  lastModified: number;
}

/** The file fields analytics records, from picked or dropped files. */
export function toTrackedFiles(files: readonly File[]): TrackedFile[] {
  return files.map(({ name, size, type, lastModified }) => ({ name, size, type, lastModified }));
}

export interface UploadAudioInteractionProps {
  location: UploadInteractionLocation;
  interaction: UploadInteraction;
  files?: TrackedFile[];
  url?: string;
}

export interface StartedPlayingAudioProps {
  audio_item_id: string;
  chapter_id?: string;
  chapter_title?: string;
  listen_session_id: string;
  playback_rate: number;
  audio_duration: number;
  starting_position?: number;
}

export interface StoppedPlayingAudioProps {
  audio_item_id: string;
  chapter_id?: string;
  listen_session_id: string;
  playback_rate: number;
  real_world_duration_sec: number;
  rate_modified_duration_sec: number;
}

export type PlaybackControlsInteraction = "play" | "pause" | "skip_back" | "skip_forward" | "seek";
export type NotePadInteraction = "note_added" | "note_deleted";

/** Extra properties a caller may add (an own `platform` replaces the default). */
type Extra = EventProperties;

export const trackLogAppOpened = (extra?: Extra) => trackLog("app_opened", { ...extra });

export const trackLogUploadAudioInteraction = (props: UploadAudioInteractionProps & Extra) =>
  trackLog("upload_audio_interaction", props);

export const trackLogStartedPlayingAudio = (props: StartedPlayingAudioProps & Extra) =>
  trackLog("started_playing_audio", props);

export function trackLogStoppedPlayingAudio(props: StoppedPlayingAudioProps & Extra): void {
  addListenTimeTotals(props.real_world_duration_sec, props.rate_modified_duration_sec);
  trackLog("stopped_playing_audio", props);
}

export const trackLogPlaybackControlsInteraction = (interaction: PlaybackControlsInteraction, extra?: Extra) =>
  trackLog("playback_controls_interaction", { ...extra, interaction });

export const trackLogSetPlaybackSpeed = (rate: number, extra?: Extra) =>
  trackLog("set_playback_speed", { ...extra, rate });

export const trackLogSetVolume = (volume: number, extra?: Extra) =>
  trackLog("set_playback_volume", { ...extra, volume });

export const trackLogSkipToChapter = (extra?: Extra) => trackLog("skip_to_chapter", { ...extra });

export const trackLogNotePadInteraction = (interaction: NotePadInteraction, extra?: Extra) =>
  trackLog("note_pad_interaction", { ...extra, interaction });

export const trackLogDeleteAccountClicked = (extra?: Extra) => trackLog("delete_account_clicked", { ...extra });

export const trackLogCancelSubscriptionClicked = (extra?: Extra) =>
  trackLog("cancel_subscription_clicked", { ...extra });

/** Test hook: forget the started SDK and held calls. */
export function resetAnalyticsForTests(): void {
  sdk = undefined;
  pending = [];
  accepting = true;
  ampExperiment = undefined;
}
