// The query cache's keys: the operation's name, then the token, then the
// arguments. Readers and writers of one entry must spell its key alike, so
// both build it here; a key typed out by hand elsewhere silently misses.
import type { ListNotesReqOptions } from "@/contract/records";

type Token = string | undefined;

/** The service operations whose answers the query cache keeps. */
export type CachedOperation =
  | "listAudioItemsReq"
  | "getProcessingQueueReq"
  | "getAudioItemReq"
  | "getChapterDetailsReq"
  | "getUserProfileReq"
  | "getUserPreferencesReq"
  | "getUserSummaryReq"
  | "getSubscriptionsReq"
  | "getPaymentDetailsReq"
  | "listNotesReq";

/** Matches every cached answer of one operation, whoever the user and whatever the arguments. */
export const everyEntryOf = (operation: CachedOperation) => ({ queryKey: [operation] as const });

/** Matches every cached answer of one operation for one user, whatever the arguments. */
export const userEntriesOf = (operation: CachedOperation, token: Token) => ({
  queryKey: [operation, token] as const,
});

export const listAudioQueryKey = (token: Token) => ["listAudioItemsReq", token] as const;
export const processingQueueQueryKey = (token: Token) => ["getProcessingQueueReq", token] as const;
export const audioItemQueryKey = (token: Token, audioId: string) => ["getAudioItemReq", token, audioId] as const;
export const chapterDetailsQueryKey = (token: Token, audioConversionId: string, chapterId: string) =>
  ["getChapterDetailsReq", token, audioConversionId, chapterId] as const;
export const userProfileQueryKey = (token: Token) => ["getUserProfileReq", token] as const;
export const userPreferencesQueryKey = (token: Token) => ["getUserPreferencesReq", token] as const;
export const userSummaryQueryKey = (token: Token) => ["getUserSummaryReq", token] as const;
export const subscriptionsQueryKey = (token: Token) => ["getSubscriptionsReq", token] as const;
export const paymentDetailsQueryKey = (token: Token) => ["getPaymentDetailsReq", token] as const;
export const listNotesQueryKey = (token: Token, opts: ListNotesReqOptions) => ["listNotesReq", token, opts] as const;
