import { z } from "zod";

export const BackendErrorResponseSchema = z.object({
  error_reason: z.string(),
  error_type: z.string(),
});

export type BackendErrorResponse = z.infer<typeof BackendErrorResponseSchema>;

export type ApiExceptionType =
  "INVALID_URL" | "INVALID_JSON" | "TIMEOUT" | "FETCH_ERROR" | "CLIENT_ERROR" | "SERVER_ERROR" | "TOO_MANY_REQUESTS";

export interface ApiExceptionOptions {
  response?: Response;
  cause?: unknown;
  backendErrorPayload?: BackendErrorResponse;
}

export const TOO_MANY_REQUESTS_USER_MESSAGE = "Too many requests. Please try again later.";

/**
 * The one error type of calls to the service: whatever the transport or the
 * service itself refuses. Everything else the client throws (an answer of an
 * unexpected shape, a missing sign-in, a failed storage upload) is a plain
 * `Error` with a readable message, so callers need tell only these two apart.
 */
export class ApiException extends Error {
  readonly type: ApiExceptionType;
  readonly response?: Response;
  readonly backendErrorPayload?: BackendErrorResponse;

  constructor(message: string, type: ApiExceptionType, options: ApiExceptionOptions = {}) {
    super(message, options.cause === undefined ? undefined : { cause: options.cause });
    this.name = "ApiException";
    this.type = type;
    this.response = options.response;
    this.backendErrorPayload = options.backendErrorPayload;
  }

  /** The text shown to users for a failure. */
  static getErrorMessage(error: unknown, defaultMessage = "Unknown error occurred"): string {
    if (!(error instanceof ApiException)) return defaultMessage;
    if (error.backendErrorPayload) return error.backendErrorPayload.error_reason;
    if (error.type === "TOO_MANY_REQUESTS") return TOO_MANY_REQUESTS_USER_MESSAGE;
    return error.message;
  }
}
