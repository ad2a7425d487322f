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
  // The scrubbing rules travel with the reporter, outside the entry script.
  return Promise.all([import("@sentry/react"), import("@/providers/report-scrubbing")])
    .then(([Sentry, { scrubBreadcrumb, scrubEvent }]) => {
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
