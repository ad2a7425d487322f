import { z } from "zod";
import { BACKEND_URL, COMMIT_HASH } from "@/lib/env";
import { ApiException, BackendErrorResponseSchema, type ApiExceptionType } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { useUserStore } from "@/stores/user-store";

export type HttpMethod = "GET" | "POST" | "PUT" | "DELETE" | "PATCH";

export type QueryParamValue = string | number | boolean | null | undefined;

export interface RequestProps {
  path: string;
  method: HttpMethod;
  token?: string;
  payload?: unknown;
  params?: Record<string, QueryParamValue>;
  /** Deadline of the whole exchange, body included; 0 means none. */
  timeoutMs?: number;
}

export const DEFAULT_TIMEOUT_MS = 10000;

function resolveUrl(path: string, params: RequestProps["params"]): URL {
  let url: URL;
  try {
    url = new URL(path, BACKEND_URL);
  } catch (error) {
    throw new ApiException(`Invalid path "${path}"`, "INVALID_URL", { cause: error });
  }
  for (const [name, value] of Object.entries(params ?? {})) {
    if (value === undefined || value === null) continue;
    url.searchParams.append(name, String(value));
  }
  return url;
}

function buildHeaders(token: string | undefined): Headers {
  const headers = new Headers();
  headers.set("Content-Type", "application/json");
  headers.set("Sonvera-Webapp-Version", COMMIT_HASH || "v0");
  if (token) headers.set("Authorization", token);
  return headers;
}

function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "object" && error !== null && "message" in error && error.message) {
    return String(error.message);
  }
  return String(error);
}

async function errorFromResponse(response: Response, label: string): Promise<ApiException> {
  const type: ApiExceptionType = response.status <= 499 ? "CLIENT_ERROR" : "SERVER_ERROR";
  const statusMessage = `${label} failed with status ${response.status}`;
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch (error) {
    logger.error("Error parsing error response from backend", error);
    return new ApiException(statusMessage, type, { response });
  }
  const parsed = BackendErrorResponseSchema.safeParse(body);
  if (!parsed.success) {
    logger.error("Error response from backend did not match schema", parsed.error.issues);
    return new ApiException(statusMessage, type, { response });
  }
  return new ApiException(parsed.data.error_reason, type, {
    response,
    backendErrorPayload: parsed.data,
  });
}

/**
 * One exchange with the service. Yields the JSON body when the answer is
 * declared as exactly "application/json", otherwise nothing.
 */
export async function request<T = unknown>(props: RequestProps): Promise<T | undefined> {
  const { path, token, payload, params, timeoutMs = DEFAULT_TIMEOUT_MS } = props;
  const method = props.method.toUpperCase();
  const url = resolveUrl(path, params);
  const label = `${method} to ${url.toString()}`;

  const controller = new AbortController();
  // One deadline for the whole exchange, reading the body included.
  const timer = timeoutMs !== 0 ? setTimeout(() => controller.abort(), timeoutMs) : undefined;
  try {
    let response: Response;
    try {
      response = await fetch(url, {
        method,
        headers: buildHeaders(token),
        body: payload === undefined ? undefined : JSON.stringify(payload),
        cache: "reload",
        redirect: "follow",
        signal: controller.signal,
      });
    } catch (error) {
      if (controller.signal.aborted) {
        throw new ApiException(`${label} failed with timeout error`, "TIMEOUT", { cause: error });
      }
      throw new ApiException(`${label} failed with unknown error: ${errorText(error)}`, "FETCH_ERROR", {
        cause: error,
      });
    }

    if (response.status >= 400) {
      if (response.status === 401) useUserStore.getState().logout();
      if (response.status === 429) {
        throw new ApiException("Too many requests", "TOO_MANY_REQUESTS", { response });
      }
      throw await errorFromResponse(response, label);
    }

    if (response.headers.get("Content-Type") !== "application/json") return undefined;
    try {
      return (await response.json()) as T;
    } catch (error) {
      throw new ApiException(`${label} returned invalid JSON response"`, "INVALID_JSON", {
        response,
        cause: error,
      });
    }
  } finally {
    // Same effect as letting it fire later: the exchange is over either way.
    if (timer !== undefined) clearTimeout(timer);
  }
}

type MethodProps = Omit<RequestProps, "method">;

export function get<T = unknown>(props: Omit<MethodProps, "payload">): Promise<T | undefined> {
  return request<T>({ ...props, method: "GET" });
}

export function post<T = unknown>(props: MethodProps): Promise<T | undefined> {
  return request<T>({ ...props, method: "POST" });
}

export function deleteReq<T = unknown>(props: MethodProps): Promise<T | undefined> {
  return request<T>({ ...props, method: "DELETE" });
}

export function patch<T = unknown>(props: MethodProps): Promise<T | undefined> {
  return request<T>({ ...props, method: "PATCH" });
}

/** Checks the part of an answer the client reads; a mismatch is a plain error. */
export function expectShape<S extends z.ZodTypeAny>(schema: S, value: unknown, what: string): z.infer<S> {
  const parsed = schema.safeParse(value);
  if (!parsed.success) {
    logger.error(`Unexpected answer for ${what}`, parsed.error.issues);
    throw new Error(`Unexpected answer from the service for ${what}`);
  }
  return parsed.data;
}

export const dataWrapper = <S extends z.ZodTypeAny>(inner: S) => z.object({ data: inner }).passthrough();
