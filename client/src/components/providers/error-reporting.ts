import type { Breadcrumb, BrowserOptions, ErrorEvent } from "@sentry/react";
import { PRODUCTION_API_HOST, SENTRY_DSN, STAGING_API_HOST } from "@/lib/env";
import { logger } from "@/lib/logger";
import { envString } from "@/lib/utils";
import { useUserStore } from "@/stores/user-store";

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** Calls to these addresses carry the `sentry-trace` and `baggage` headers. */
export function tracePropagationTargets(productionHost: string, stagingHost: string): (string | RegExp)[] {
  return [
    "localhost",
    // The host must end there, so look-alike hosts (api.example.com.evil.net) get no headers.
    new RegExp(`^https://${escapeRegExp(productionHost)}(?=[:/?#]|$)`),
    new RegExp(`^https://${escapeRegExp(stagingHost)}(?=[:/?#]|$)`),
  ];
}

type TransactionEvent = Parameters<NonNullable<BrowserOptions["beforeSendTransaction"]>>[0];

const REDACTED = "[redacted]";
const MAX_CONSOLE_TEXT = 200;

/** Replaces every occurrence of the secrets in the strings of a JSON-like value. */
export function redactSecrets<T>(value: T, secrets: readonly string[]): T {
  const live = secrets.filter((s) => s.length > 0);
  if (live.length === 0) return value;
  const walk = (v: unknown): unknown => {
    if (typeof v === "string") return live.reduce((text, s) => text.split(s).join(REDACTED), v);
    if (Array.isArray(v)) return v.map(walk);
    if (v && typeof v === "object") {
      return Object.fromEntries(Object.entries(v).map(([k, inner]) => [k, walk(inner)]));
    }
    return v;
  };
  return walk(value) as T;
}

function withoutQuery(url: unknown): unknown {
  if (typeof url !== "string") return url;
  const cut = url.search(/[?#]/);
  return cut < 0 ? url : url.slice(0, cut);
}

/**
 * Log calls may carry notes, documents or answers from the service in their
 * later arguments, and query strings may carry search text: breadcrumbs keep
 * only the log line's own text and addresses without their query.
 */
export function scrubBreadcrumb(crumb: Breadcrumb, secrets: readonly string[] = []): Breadcrumb {
  const out: Breadcrumb = { ...crumb, data: crumb.data ? { ...crumb.data } : undefined };
  if (out.category === "console") {
    const first: unknown = Array.isArray(crumb.data?.arguments) ? crumb.data.arguments[0] : crumb.message;
    out.message = typeof first === "string" ? first.slice(0, MAX_CONSOLE_TEXT) : "(console output)";
    if (out.data) delete out.data.arguments;
  }
  if ((out.category === "fetch" || out.category === "xhr") && out.data) {
    out.data.url = withoutQuery(out.data.url);
    delete out.data.request_body;
    delete out.data.response_body;
  }
  return redactSecrets(out, secrets);
}

const SENSITIVE_HEADERS = new Set(["authorization", "cookie", "set-cookie"]);

/** Drops request bodies, cookies and credentials from an outgoing report. */
export function scrubEvent<E extends ErrorEvent | TransactionEvent>(event: E, secrets: readonly string[] = []): E {
  const out: E = { ...event };
  if (out.request) {
    const { data: _data, cookies: _cookies, headers, ...rest } = out.request;
    out.request = {
      ...rest,
      headers: headers
        ? Object.fromEntries(Object.entries(headers).filter(([k]) => !SENSITIVE_HEADERS.has(k.toLowerCase())))
        : undefined,
    };
  }
  if (out.breadcrumbs) out.breadcrumbs = out.breadcrumbs.map((b: Breadcrumb) => scrubBreadcrumb(b));
  return redactSecrets(out, secrets);
}

function currentSecrets(): string[] {
  const token = useUserStore.getState().user?.token;
  return token ? [token] : [];
}

/**
 * Starts error reporting with tracing and session replay. The reporter is
 * fetched in its own chunk so it stays out of the entry script; without a DSN
 * nothing is loaded.
 */
export function startErrorReporting(dsn: string | undefined = SENTRY_DSN): Promise<void> {
  if (!dsn) return Promise.resolve();
  return import("@sentry/react")
    .then((Sentry) => {
      Sentry.init({
        dsn,
        integrations: [
          Sentry.browserTracingIntegration(),
          // The replay component's defaults, stated so an upgrade cannot loosen them.
          Sentry.replayIntegration({ maskAllText: true, maskAllInputs: true, blockAllMedia: true }),
        ],
        tracesSampleRate: 1.0,
        tracePropagationTargets: tracePropagationTargets(PRODUCTION_API_HOST, STAGING_API_HOST),
        replaysSessionSampleRate: 0.01,
        replaysOnErrorSampleRate: 1.0,
        environment: envString,
        // No user details, cookies, headers, query strings or bodies of HTTP calls.
        dataCollection: { userInfo: false, cookies: false, httpHeaders: false, httpBodies: [], urlQueryParams: false },
        beforeBreadcrumb: (crumb) => scrubBreadcrumb(crumb, currentSecrets()),
        beforeSend: (event) => scrubEvent(event, currentSecrets()),
        beforeSendTransaction: (event) => scrubEvent(event, currentSecrets()),
      });
    })
    .catch((error: unknown) => {
      // Reporting is optional; the client runs on without it.
      logger.warn("Error reporting could not start", error);
    });
}
