// The one place that reads build-time settings. Values are fixed when the
// client is built (Vite replaces `import.meta.env.VITE_…` at build time);
// everything else imports the typed constants below.

type RawEnv = Record<string, string | boolean | undefined>;

const raw = import.meta.env as unknown as RawEnv;

/** A boolean setting is on only when its text is exactly "true". */
export function isTrueSetting(value: unknown): boolean {
  return value === "true";
}

function text(name: string, fallback: string): string {
  const v = raw[name];
  return typeof v === "string" && v !== "" ? v : fallback;
}

function optionalText(name: string): string | undefined {
  const v = raw[name];
  return typeof v === "string" && v !== "" ? v : undefined;
}

function flag(name: string): boolean {
  return isTrueSetting(raw[name]);
}

// ---- Build ----
/** Build mode: "production", "staging" or "development" (Vite's `--mode`). */
export const MODE: string = import.meta.env.MODE;
export const DEV: boolean = import.meta.env.DEV;
/** Short git hash of the build; undefined when built outside a git checkout. */
export const COMMIT_HASH: string | undefined = optionalText("VITE_COMMIT_HASH");
/** Built as the browser-extension popup. */
export const CHROME_EXTENSION: boolean = flag("VITE_CHROME_EXTENSION");

// ---- Service ----
/** Origin of the REST service. Default: the local service. */
export const BACKEND_URL: string = text("VITE_BACKEND_URL", "http://127.0.0.1:8787");
/** Hosts whose calls carry error-reporting trace headers. */
export const PRODUCTION_API_HOST: string = text("VITE_PRODUCTION_API_HOST", "api.sonvera.app");
export const STAGING_API_HOST: string = text("VITE_STAGING_API_HOST", "api.staging.sonvera.app");

// ---- Product web site and fixed addresses ----
export const WEBSITE_URL: string = text("VITE_WEBSITE_URL", "https://sonvera.app");
export const PRIVACY_URL: string = text("VITE_PRIVACY_URL", `${WEBSITE_URL}/privacy`);
export const TERMS_URL: string = text("VITE_TERMS_URL", `${WEBSITE_URL}/terms`);
export const PASSWORD_RESET_URL: string = text("VITE_PASSWORD_RESET_URL", `${WEBSITE_URL}/reset-password`);
export const SUPPORT_EMAIL: string = text("VITE_SUPPORT_EMAIL", "support@sonvera.app");
export const INBOUND_EMAIL: string = text("VITE_INBOUND_EMAIL", "add@sonvera.app");
export const REFERRAL_URL: string = text("VITE_REFERRAL_URL", `${WEBSITE_URL}/refer`);
export const STORE_MANAGEMENT_URL: string = text("VITE_STORE_MANAGEMENT_URL", `${WEBSITE_URL}/manage-subscription`);

// ---- Plans ----
export const STRIPE_ONE_YEAR_PRICE_ID: string | undefined = optionalText("VITE_STRIPE_ONE_YEAR_PRICE_ID");
export const STRIPE_FIVE_YEAR_PRICE_ID: string | undefined = optionalText("VITE_STRIPE_FIVE_YEAR_PRICE_ID");

// ---- Outside services (unset: that service is not started) ----
export const AMPLITUDE_API_KEY: string | undefined = optionalText("VITE_AMPLITUDE_API_KEY");
export const AMPLITUDE_DEPLOYMENT_KEY: string | undefined = optionalText("VITE_AMPLITUDE_DEPLOYMENT_KEY");
export const ANALYTICS_CATEGORY: string = text("VITE_ANALYTICS_CATEGORY", "webapp");
export const SENTRY_DSN: string | undefined = optionalText("VITE_SENTRY_DSN");
export const CLARITY_PROJECT_ID: string | undefined = optionalText("VITE_CLARITY_PROJECT_ID");
export const USERSNAP_SPACE_API_KEY: string | undefined = optionalText("VITE_USERSNAP_SPACE_API_KEY");
export const USERSNAP_PROJECT_API_KEY: string | undefined = optionalText("VITE_USERSNAP_PROJECT_API_KEY");

// ---- Feature flag settings ----
/** Each flag's build setting; `SHOW_PLAN` is fed by `SHOW_PlAN`, lower-case "l" and all. */
export const FLAG_SETTING_NAMES = {
  SHOW_PLAN_SWITCHER: "VITE_SHOW_PLAN_SWITCHER",
  SHOW_RESIZABLE_HOME_PAGE: "VITE_SHOW_RESIZABLE_HOME_PAGE",
  SHOW_DELETE_ACCOUNT_OTP_EMAIL: "VITE_SHOW_DELETE_ACCOUNT_OTP_EMAIL",
  SHOW_RECENTLY_PLAYED: "VITE_SHOW_RECENTLY_PLAYED",
  SHOW_NEW_CATEGORIES: "VITE_SHOW_NEW_CATEGORIES",
  SHOW_PLAN: "VITE_SHOW_PlAN",
  SHOW_REFER_A_FRIEND: "VITE_SHOW_REFER_A_FRIEND",
  SHOW_FILES_TAB: "VITE_SHOW_FILES_TAB",
  SHOW_NOTIFICATIONS: "VITE_SHOW_NOTIFICATIONS",
  SHOW_SHUFFLE: "VITE_SHOW_SHUFFLE",
  SHOW_LOOP: "VITE_SHOW_LOOP",
  SHOW_REGISTER: "VITE_SHOW_REGISTER",
  QUERY_DEVTOOLS: "VITE_QUERY_DEVTOOLS",
  ROUTER_DEVTOOLS: "VITE_ROUTER_DEVTOOLS",
  MOCK_SUBSCRIPTION_ENDPOINT: "VITE_MOCK_SUBSCRIPTION_ENDPOINT",
  FEATURE_FLAG_DEVTOOLS: "VITE_FEATURE_FLAG_DEVTOOLS",
} as const;

export type FlagSettingName = keyof typeof FLAG_SETTING_NAMES;

/** Reads every flag setting; the mock subscription endpoint never turns on in production. */
export function readFlagSettings(env: RawEnv, mode: string): Record<FlagSettingName, boolean> {
  const out = {} as Record<FlagSettingName, boolean>;
  for (const [flagName, settingName] of Object.entries(FLAG_SETTING_NAMES)) {
    out[flagName as FlagSettingName] = isTrueSetting(env[settingName]);
  }
  out.MOCK_SUBSCRIPTION_ENDPOINT = out.MOCK_SUBSCRIPTION_ENDPOINT && mode !== "production";
  return out;
}

const flags = readFlagSettings(raw, MODE);

export const SHOW_PLAN_SWITCHER: boolean = flags.SHOW_PLAN_SWITCHER;
export const SHOW_RESIZABLE_HOME_PAGE: boolean = flags.SHOW_RESIZABLE_HOME_PAGE;
export const SHOW_DELETE_ACCOUNT_OTP_EMAIL: boolean = flags.SHOW_DELETE_ACCOUNT_OTP_EMAIL;
export const SHOW_RECENTLY_PLAYED: boolean = flags.SHOW_RECENTLY_PLAYED;
export const SHOW_NEW_CATEGORIES: boolean = flags.SHOW_NEW_CATEGORIES;
export const SHOW_PLAN: boolean = flags.SHOW_PLAN;
export const SHOW_REFER_A_FRIEND: boolean = flags.SHOW_REFER_A_FRIEND;
export const SHOW_FILES_TAB: boolean = flags.SHOW_FILES_TAB;
export const SHOW_NOTIFICATIONS: boolean = flags.SHOW_NOTIFICATIONS;
export const SHOW_SHUFFLE: boolean = flags.SHOW_SHUFFLE;
export const SHOW_LOOP: boolean = flags.SHOW_LOOP;
export const SHOW_REGISTER: boolean = flags.SHOW_REGISTER;
export const QUERY_DEVTOOLS: boolean = flags.QUERY_DEVTOOLS;
export const ROUTER_DEVTOOLS: boolean = flags.ROUTER_DEVTOOLS;
export const MOCK_SUBSCRIPTION_ENDPOINT: boolean = flags.MOCK_SUBSCRIPTION_ENDPOINT;
export const FEATURE_FLAG_DEVTOOLS: boolean = flags.FEATURE_FLAG_DEVTOOLS;
/** Recent-conversion box of the extension popup. */
export const SHOW_RECENT_CONVERSION: boolean = flag("VITE_SHOW_RECENT_CONVERSION");
