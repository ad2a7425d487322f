import { z } from "zod";
import { BACKEND_URL, COMMIT_HASH } from "@/lib/env";
import { ApiException, BackendErrorResponseSchema, type ApiExceptionType } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { getMockSubscriptionSummary } from "@/services/mock-api-responses";
import { useUserStore } from "@/stores/user-store";

// ---------------------------------------------------------------------------
// Request layer
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Wire records
// ---------------------------------------------------------------------------

const optionalNullableString = z.string().nullable().optional();

export const LoginDTOSchema = z
  .object({
    Authorization: z.string(),
    _id: z.string(),
    email: z.string(),
    podcastURL: z.string(),
    remainingCredits: z.number(),
    spotifyURL: z.string(),
    status: z.string(),
  })
  .passthrough();
export type LoginDTO = z.infer<typeof LoginDTOSchema>;

export const PdfUploadUrlDTOSchema = z.object({
  signed_upload_url: z.string(),
  fields: z.record(z.string()),
});
export type PdfUploadUrlDTO = z.infer<typeof PdfUploadUrlDTOSchema>;

export const TagDTOSchema = z.object({ label: z.string(), color: z.string() });
export type TagDTO = z.infer<typeof TagDTOSchema>;

export interface ChapterDTO {
  audio_preview_url: string;
  audio_preview_url_status: string;
  audio_url: string | null;
  audio_url_status: string;
  chapter_id: string;
  children: ChapterDTO[];
  estimated_audio_ms: number;
  size: string;
  title: string;
  word_count: number;
}

export const ChapterDTOSchema: z.ZodType<ChapterDTO> = z.lazy(() =>
  z.object({
    audio_preview_url: z.string(),
    audio_preview_url_status: z.string(),
    audio_url: z.string().nullable(),
    audio_url_status: z.string(),
    chapter_id: z.string(),
    children: z.array(ChapterDTOSchema),
    estimated_audio_ms: z.number(),
    size: z.string(),
    title: z.string(),
    word_count: z.number(),
  }),
);

export const ChaptersDTOSchema = z.object({
  children: z.array(ChapterDTOSchema),
  num_pages: z.number(),
  pdf_title: z.string(),
});
export type ChaptersDTO = z.infer<typeof ChaptersDTOSchema>;

export const AudioConversionDTOSchema = z.object({
  audioURL: z.string(),
  chapters: ChaptersDTOSchema.nullable().optional(),
  conversionStatus: z.string(),
  conversionTaskId: optionalNullableString,
  conversionURLOriginal: z.string(),
  conversionWordCount: z.number().nullable().optional(),
  documentType: optionalNullableString,
  id: z.string(),
  startTime: z.number(),
  updated_at_ms: z.number(),
  voice: z.string(),
  language: optionalNullableString,
});
export type AudioConversionDTO = z.infer<typeof AudioConversionDTOSchema>;

export const AudioItemDTOSchema = z.object({
  title: optionalNullableString,
  author: optionalNullableString,
  text: optionalNullableString,
  tags: z.array(TagDTOSchema),
  description: optionalNullableString,
  status: z.string(),
  dateAdded: z.string(),
  audioConversionID: z.string(),
  audioConversion: AudioConversionDTOSchema,
  audioURL: z.string(),
  cover_img: z.string(),
  updated_at_ms: z.number(),
  language: z.string(),
});
export type AudioItemDTO = z.infer<typeof AudioItemDTOSchema>;

export const PROCESSING_ITEM_STATUSES = [
  "initializing",
  "incomplete",
  "downloadedPDF",
  "deleted",
  "completedExtraction",
  "complete",
  "Error",
  "Error_Not_Enough_Credit",
] as const;
export type ProcessingItemStatus = (typeof PROCESSING_ITEM_STATUSES)[number];

export interface ProcessingQueueItemDTO {
  id: string;
  status: ProcessingItemStatus;
  title?: string;
}

export interface WordTimestamp {
  start_ms: number;
  end_ms: number;
  text: string;
  page: number;
}
export interface SentenceTimestamp {
  start_ms: number;
  end_ms: number;
  word_timestamps: WordTimestamp[];
}
export interface ParagraphTimestamp {
  start_ms: number;
  end_ms: number;
  sentence_timestamps: SentenceTimestamp[];
}
export interface ChapterTimestamps {
  start_ms: number;
  end_ms: number;
  paragraph_timestamps: ParagraphTimestamp[];
}

export interface ChapterImageDTO {
  height: number;
  type: "figure" | "formula";
  url: string;
  width: number;
  word_index: number;
}

export interface ChapterDetailsDTO {
  id: string;
  images: ChapterImageDTO[];
  updated_at_ms: number;
  is_preview: boolean;
  text: string;
  timestamps: ChapterTimestamps;
}

export const UserProfileDTOSchema = z.object({
  first_name: z.string().optional(),
  last_name: z.string().optional(),
  dob: z.string().optional(),
});
export type UserProfileDTO = z.infer<typeof UserProfileDTOSchema>;

export const SONVERA_VOICES = ["AMY", "DAN", "LIV", "SCARLETT", "WILL"] as const;
export type SonveraVoice = (typeof SONVERA_VOICES)[number];
export const NOTE_CAPTURE_LENGTHS = ["sentence", "paragraph"] as const;
export type NoteCaptureLength = (typeof NOTE_CAPTURE_LENGTHS)[number];

export interface UserPreferencesDTO {
  voice: SonveraVoice;
  audio_note_capture: NoteCaptureLength;
}

export interface Note {
  audio_conversion_id: string;
  body: string;
  created_at_ms?: number;
  deleted_at_ms?: number;
  id: string;
  title: string;
  updated_at_ms?: number;
  user_id: string;
  chapter_id?: string;
  chapter_audio_offset_ms?: number;
}

/** A note sent for creation carries no id yet. */
export type NoteUpsert = Omit<Note, "id"> & { id?: string };

export interface ListNotesReqOptions {
  audioConversionId?: string;
  limit?: number;
  cursorId?: string | null;
  includeDeleted?: boolean;
}

export interface StripeSubscriptionDTO {
  canceled_date: string | null;
  default_amount_cents: number;
  default_interval: string;
  default_interval_count: number;
  has_active_schedule: boolean;
  price_id?: string;
  status: string;
}

export interface RevenueCatSubscriptionDTO {
  canceled_date: string | null;
  management_url: string | null;
  next_payment_date: string;
  product: {
    default_amount_cents: number;
    default_interval: string;
    default_interval_count: number;
    id: string;
  };
  status: string;
}

export interface SubscriptionSummaryDTO {
  stripe_subscription: StripeSubscriptionDTO | null;
  revenue_cat_subscription: RevenueCatSubscriptionDTO | null;
}

export const UserSummaryDTOSchema = z
  .object({
    email: z.string(),
    id: z.string(),
    metering: z.object({ is_active_subscription: z.boolean() }).passthrough(),
    onboarding: z.object({ is_complete: z.boolean() }).passthrough(),
  })
  .passthrough();
export type UserSummaryDTO = z.infer<typeof UserSummaryDTOSchema>;

export type PaymentDetailsDTO = { status: "success"; nextPaymentDate: string } | { status: "failed" };

export interface CancelSurvey {
  email: string;
  is_user_deleted: boolean;
  user_cancel_reason: string;
  user_liked_features: string;
}

/** Checks the part of an answer the client reads; a mismatch is a plain error. */
function expectShape<S extends z.ZodTypeAny>(schema: S, value: unknown, what: string): z.infer<S> {
  const parsed = schema.safeParse(value);
  if (!parsed.success) {
    logger.error(`Unexpected answer for ${what}`, parsed.error.issues);
    throw new Error(`Unexpected answer from the service for ${what}`);
  }
  return parsed.data;
}

const dataWrapper = <S extends z.ZodTypeAny>(inner: S) => z.object({ data: inner }).passthrough();

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

export async function loginReq(email: string, password: string): Promise<LoginDTO> {
  const answer = await post({ path: "/user/login", payload: { email, password } });
  return expectShape(LoginDTOSchema, answer, "POST /user/login");
}

export async function deleteAccountReq(token: string): Promise<void> {
  await post({ path: "/user/deleteUser", token });
}

export async function createPdfUploadUrlReq(filename: string, token: string): Promise<PdfUploadUrlDTO> {
  logger.log(`Creating upload url for ${filename}`);
  const answer = await post({ path: "/pdf/get-upload-url", token, payload: { filename } });
  return expectShape(PdfUploadUrlDTOSchema, answer, "POST /pdf/get-upload-url");
}

export async function convertUrlAudioReq(url: string, token: string): Promise<AudioConversionDTO> {
  logger.log(`Converting audio for ${url}`);
  const answer = await post({ path: "/audio/convert-url", token, payload: { url } });
  return expectShape(z.object({ audioConversion: z.unknown() }).passthrough(), answer, "POST /audio/convert-url")
    .audioConversion as AudioConversionDTO;
}

export async function getProcessingQueueReq(
  token: string,
): Promise<{ processingQueue: ProcessingQueueItemDTO[] }> {
  const answer = await get({ path: "/audio/getProcessingQueue", token });
  return expectShape(
    z.object({ processingQueue: z.array(z.unknown()) }).passthrough(),
    answer,
    "GET /audio/getProcessingQueue",
  ) as { processingQueue: ProcessingQueueItemDTO[] };
}

export async function listAudioItemsReq(token: string): Promise<{ data: AudioItemDTO[] }> {
  let answer: unknown;
  try {
    answer = await get({ path: "/audio/", token });
  } catch (error) {
    if (error instanceof ApiException && error.type === "CLIENT_ERROR" && error.response?.status === 404) {
      logger.warn("GET /audio/ returned 404, logging out user");
      useUserStore.getState().logout();
      return { data: [] };
    }
    throw error;
  }
  const result = expectShape(dataWrapper(z.array(z.unknown())), answer, "GET /audio/") as {
    data: AudioItemDTO[];
  };
  logger.log(`GET /audio/ completed returned ${result.data.length}`, new Date());
  return result;
}

export async function getAudioItemReq(token: string, audioId: string): Promise<AudioItemDTO> {
  const path = `/audio/${audioId}`;
  const answer = await get({ path, token });
  logger.log(`GET ${path} completed`);
  return expectShape(dataWrapper(z.object({}).passthrough()), answer, `GET ${path}`).data as AudioItemDTO;
}

export async function updateAudioItemReq(
  token: string,
  audioId: string,
  tags?: TagDTO[],
  title?: string,
): Promise<{ data: AudioItemDTO }> {
  const payload: { tags?: TagDTO[]; title?: string } = {};
  if (tags !== undefined) payload.tags = tags;
  if (title) payload.title = title;
  const answer = await patch({ path: `/audio/${audioId}`, token, payload });
  return answer as { data: AudioItemDTO };
}

export async function deleteAudioItemReq(token: string, audioId: string): Promise<{ data: AudioItemDTO }> {
  const answer = await post({ path: "/audio/deleteAudioItem", token, payload: { audioConversionId: audioId } });
  return answer as { data: AudioItemDTO };
}

export async function getChapterDetailsReq(
  token: string,
  audioId: string,
  chapterId: string,
): Promise<ChapterDetailsDTO> {
  const path = `/audio/${audioId}/chapter/${chapterId}`;
  const answer = await get({ path, token });
  logger.log(`GET ${path} completed`);
  return expectShape(
    z.object({ chapter_detail: z.object({}).passthrough() }).passthrough(),
    answer,
    `GET ${path}`,
  ).chapter_detail as unknown as ChapterDetailsDTO;
}

export async function getUserProfileReq(token: string): Promise<{ data: UserProfileDTO }> {
  const answer = await get({ path: "/user/profile", token });
  return expectShape(dataWrapper(UserProfileDTOSchema.passthrough()), answer, "GET /user/profile");
}

export async function patchUserProfileReq(
  token: string,
  changes: UserProfileDTO,
): Promise<{ data: UserProfileDTO }> {
  const answer = await patch({ path: "/user/profile", token, payload: { updates: changes } });
  return answer as { data: UserProfileDTO };
}

export const AUDIO_NOTE_CAPTURE_KEY = "audio_note_capture";

function storedNoteCapture(): NoteCaptureLength | undefined {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(AUDIO_NOTE_CAPTURE_KEY);
  } catch {
    return undefined;
  }
  return (NOTE_CAPTURE_LENGTHS as readonly string[]).includes(stored ?? "")
    ? (stored as NoteCaptureLength)
    : undefined;
}

export async function getUserPreferencesReq(token: string): Promise<UserPreferencesDTO> {
  const answer = await get({ path: "/user/preferences", token });
  const prefs = expectShape(
    z.object({ audio_note_capture: z.enum(NOTE_CAPTURE_LENGTHS).nullable().optional() }).passthrough(),
    answer,
    "GET /user/preferences",
  );
  return {
    ...prefs,
    audio_note_capture: prefs.audio_note_capture ?? storedNoteCapture() ?? "sentence",
  } as UserPreferencesDTO;
}

export async function updateUserPreferencesReq(
  token: string,
  updates: Partial<UserPreferencesDTO>,
): Promise<{ data: UserPreferencesDTO }> {
  if (updates.audio_note_capture !== undefined) {
    try {
      localStorage.setItem(AUDIO_NOTE_CAPTURE_KEY, updates.audio_note_capture);
    } catch (error) {
      logger.error("Failed to store audio_note_capture", error);
    }
  }
  const answer = await post({ path: "/user/preferences", token, payload: { updates } });
  return answer as { data: UserPreferencesDTO };
}

export async function listNotesReq(
  token: string,
  options: ListNotesReqOptions = {},
): Promise<{ notes: Note[]; cursorId: string | null }> {
  const answer = await get({
    path: "/notes/",
    token,
    params: {
      audio_conversion_id: options.audioConversionId,
      cursor_id: options.cursorId ? options.cursorId : undefined,
      include_deleted: options.includeDeleted,
      limit: options.limit,
    },
  });
  const { data } = expectShape(
    dataWrapper(z.object({ notes: z.array(z.unknown()), cursor_id: z.string().nullable().optional() })),
    answer,
    "GET /notes/",
  );
  return { notes: data.notes as Note[], cursorId: data.cursor_id ?? null };
}

export async function upsertNotesReq(token: string, notes: NoteUpsert[]): Promise<{ data: Note[] }> {
  const answer = await post({ path: "/notes/upsert-many", token, payload: { notes } });
  return expectShape(dataWrapper(z.array(z.unknown())), answer, "POST /notes/upsert-many") as {
    data: Note[];
  };
}

export async function deleteNoteReq({ token, noteId }: { token: string; noteId: string }): Promise<void> {
  await deleteReq({ path: `/notes/${noteId}`, token });
}

export async function getSubscriptionsReq(token: string): Promise<SubscriptionSummaryDTO> {
  const mock = await getMockSubscriptionSummary();
  if (mock) return mock;
  const answer = await get({ path: "/payment/subscriptions", token });
  return expectShape(
    z
      .object({
        stripe_subscription: z.object({}).passthrough().nullable(),
        revenue_cat_subscription: z.object({}).passthrough().nullable(),
      })
      .passthrough(),
    answer,
    "GET /payment/subscriptions",
  ) as unknown as SubscriptionSummaryDTO;
}

export async function getUserSummaryReq(token: string): Promise<UserSummaryDTO> {
  const answer = await get({ path: "/user/summary", token });
  return expectShape(UserSummaryDTOSchema, answer, "GET /user/summary");
}

export async function getPaymentDetailsReq(token: string): Promise<PaymentDetailsDTO> {
  const answer = await get({ path: "/money/getPaymentDetails", token });
  return expectShape(
    z.discriminatedUnion("status", [
      z.object({ status: z.literal("success"), nextPaymentDate: z.string() }),
      z.object({ status: z.literal("failed") }),
    ]),
    answer,
    "GET /money/getPaymentDetails",
  );
}

export async function cancelStripeSubscriptionReq(token: string): Promise<void> {
  await post({ path: "/stripe/cancel-subscription", token });
}

export async function postCancelSurveyReq(token: string, survey: CancelSurvey): Promise<void> {
  await post({ path: "/user/post-cancel-survey", token, payload: { data: survey } });
}

// ---------------------------------------------------------------------------
// Upload to signed storage (not through `request`: a plain form POST)
// ---------------------------------------------------------------------------

export const UPLOAD_TIMEOUT_MS = 300000;

export class UploadError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "UploadError";
  }
}

/** Whole percent, halves upward. */
export function uploadPercent(loaded: number, total: number): number {
  return Math.floor((loaded * 100) / total + 0.5);
}

/**
 * Posts `file` with the signed form `fields` to `signedUrl`; yields the stored
 * document's address from the `Location` header. `timeoutMs` bounds the time
 * between two progress reports and between the last one and the answer.
 */
export function uploadFileToS3Req(
  file: File,
  signedUrl: string,
  fields: Record<string, string>,
  onProgress?: (percent: number) => void,
  timeoutMs?: number,
): Promise<string> {
  logger.log(`Uploading file ${file.name} to ${signedUrl}`);
  return new Promise<string>((resolve, reject) => {
    const form = new FormData();
    for (const [name, value] of Object.entries(fields)) form.append(name, value);
    form.append("file", file, file.name);

    const xhr = new XMLHttpRequest();
    let timer: ReturnType<typeof setTimeout> | undefined;
    let settled = false;
    const clearTimer = () => {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    };
    const fail = (error: Error) => {
      if (settled) return;
      settled = true;
      clearTimer();
      reject(error);
    };

    xhr.upload.addEventListener("progress", (event) => {
      if (!event.lengthComputable || event.total <= 0) return;
      onProgress?.(uploadPercent(event.loaded, event.total));
      clearTimer();
      if (timeoutMs !== undefined && timeoutMs > 0) {
        timer = setTimeout(() => {
          xhr.abort();
          fail(new UploadError("Upload timed out"));
        }, timeoutMs);
      }
    });
    xhr.addEventListener("load", () => {
      if (settled) return;
      clearTimer();
      const location = xhr.getResponseHeader("Location");
      if (!location) {
        fail(new UploadError("No location header in response"));
        return;
      }
      settled = true;
      resolve(location);
    });
    xhr.addEventListener("error", (event) => {
      fail(new UploadError("XMLHttpRequest error", { cause: { request: xhr, event } }));
    });

    xhr.open("POST", signedUrl);
    xhr.send(form);
  });
}
