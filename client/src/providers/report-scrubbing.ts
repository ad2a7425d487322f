import type { Breadcrumb, BrowserOptions, ErrorEvent } from "@sentry/react";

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
