// The records the service sends and receives, shared by the resource services,
// the stores and the views. Kept free of imports from the app so that any
// layer can name them without closing a cycle.
import { z } from "zod";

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

/** The longest title the service keeps, in characters; it refuses a longer rename with its reason. */
export const TITLE_MAX_CHARS = 300;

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
  /** Why a failed conversion failed, when the service says (local service only). */
  error_reason?: string;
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

/**
 * The preferences as read back: the service may hold a capture length this
 * client does not know, which is kept as it came (it counts as "paragraph").
 */
export type StoredUserPreferencesDTO = Omit<UserPreferencesDTO, "audio_note_capture"> & {
  audio_note_capture: NoteCaptureLength | (string & {});
};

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
