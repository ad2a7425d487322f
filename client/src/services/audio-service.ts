import {
  queryOptions,
  useMutation,
  useQuery,
  useQueryClient,
} from "@tanstack/react-query";
import { useSetAtom } from "jotai";
import { atomWithStorage } from "jotai/utils";
import type { SyncStorage } from "jotai/vanilla/utils/atomWithStorage";
import { logger } from "@/lib/logger";
import {
  type AudioConversionDTO,
  convertUrlAudioReq,
  getChapterDetailsReq,
  getProcessingQueueReq,
  listAudioItemsReq,
} from "@/services/api-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

/** Library list and processing queue are fetched again this often while watched. */
export const LIBRARY_POLL_INTERVAL_MS = 25000;

export const listAudioQueryKey = (token: string | undefined) => ["listAudioItemsReq", token] as const;
export const processingQueueQueryKey = (token: string | undefined) =>
  ["getProcessingQueueReq", token] as const;
export const chapterDetailsQueryKey = (
  token: string | undefined,
  audioConversionId: string,
  chapterId: string,
) => ["getChapterDetailsReq", token, audioConversionId, chapterId] as const;

export function listAudioQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: listAudioQueryKey(token),
    queryFn: () => listAudioItemsReq(validTokenGuard(token)),
    enabled: !!token,
    // Ticks that fall while the window is hidden are skipped; being stale, the
    // entry is fetched again as soon as the window shows.
    refetchInterval: LIBRARY_POLL_INTERVAL_MS,
    refetchIntervalInBackground: false,
  });
}

export function processingQueueQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: processingQueueQueryKey(token),
    queryFn: () => getProcessingQueueReq(validTokenGuard(token)),
    enabled: !!token,
    refetchInterval: LIBRARY_POLL_INTERVAL_MS,
    refetchIntervalInBackground: false,
  });
}

export function chapterDetailsQueryOptions(
  token: string | undefined,
  audioConversionId: string,
  chapterId: string,
) {
  return queryOptions({
    queryKey: chapterDetailsQueryKey(token, audioConversionId, chapterId),
    // Not gated on the token: without one the fetch fails with "User not logged in".
    queryFn: () => getChapterDetailsReq(validTokenGuard(token), audioConversionId, chapterId),
    enabled: audioConversionId !== "" && chapterId !== "",
    staleTime: Infinity,
    gcTime: Infinity,
  });
}

export function useListAudioQuery() {
  const { token } = useUserToken();
  return useQuery(listAudioQueryOptions(token));
}

export function useProcessingQueueQuery() {
  const { token } = useUserToken();
  return useQuery(processingQueueQueryOptions(token));
}

export function useChapterDetailsQuery(audioConversionId: string, chapterId: string) {
  const { token } = useUserToken();
  return useQuery(chapterDetailsQueryOptions(token, audioConversionId, chapterId));
}

/** The details of what the player holds, with that chapter and item. */
export function useCurrentAudioChapterDetailsQuery() {
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  const query = useChapterDetailsQuery(audioItem?.audioConversionID ?? "", chapter?.chapter_id ?? "");
  return { query, chapter, audioItem };
}

/* Conversions requested from this installation, oldest first. */

export const CONVERSION_HISTORY_STORAGE_KEY = "sessionConversionHistoryAtom";

function parseHistory(text: string | null): AudioConversionDTO[] | undefined {
  if (text === null) return undefined;
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as AudioConversionDTO[]) : [];
  } catch {
    return [];
  }
}

const historyStorage: SyncStorage<AudioConversionDTO[]> = {
  getItem: (key, initialValue) => parseHistory(localStorage.getItem(key)) ?? initialValue,
  setItem: (key, value) => localStorage.setItem(key, JSON.stringify(value)),
  removeItem: (key) => localStorage.removeItem(key),
  // Follows the same entry when another window of the client changes it.
  subscribe: (key, callback, initialValue) => {
    const onStorage = (event: StorageEvent) => {
      if (event.storageArea !== localStorage || event.key !== key) return;
      callback(parseHistory(event.newValue) ?? initialValue);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  },
};

export const sessionConversionHistoryAtom = atomWithStorage<AudioConversionDTO[]>(
  CONVERSION_HISTORY_STORAGE_KEY,
  [],
  historyStorage,
  { getOnInit: true },
);

/** Asks the service to narrate a web address; finishes once the queue has been fetched again. */
export function useRequestUrlAudioConversionMutation() {
  const { token } = useUserToken();
  const queryClient = useQueryClient();
  const setHistory = useSetAtom(sessionConversionHistoryAtom);
  return useMutation({
    mutationFn: (url: string) => convertUrlAudioReq(url, validTokenGuard(token)),
    // Sent whatever the web view believes about the network.
    networkMode: "always",
    onSuccess: async (conversion, url) => {
      logger.log("Successfully requested converted url", url);
      setHistory((history) => [...history, conversion]);
      await queryClient.refetchQueries({ queryKey: ["getProcessingQueueReq"] });
    },
    onError: (error) => {
      logger.error("Failed to request url conversion", error);
    },
  });
}
