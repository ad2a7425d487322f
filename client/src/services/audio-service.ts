import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import {
  audioItemQueryKey,
  chapterDetailsQueryKey,
  listAudioQueryKey,
  processingQueueQueryKey,
} from "@/contract/query-keys";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { dataWrapper, expectShape, get, patch, post } from "@/services/api/request";
import type { AudioItemDTO, ChapterDetailsDTO, ProcessingQueueItemDTO, TagDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore, useUserToken, validTokenGuard } from "@/stores/user-store";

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

export async function getProcessingQueueReq(token: string): Promise<{ processingQueue: ProcessingQueueItemDTO[] }> {
  const answer = await get({ path: "/audio/getProcessingQueue", token });
  return expectShape(
    z.object({ processingQueue: z.array(z.unknown()) }).passthrough(),
    answer,
    "GET /audio/getProcessingQueue",
  ) as { processingQueue: ProcessingQueueItemDTO[] };
}

export async function getAudioItemReq(token: string, audioId: string): Promise<AudioItemDTO> {
  const path = `/audio/${audioId}`;
  const answer = await get({ path, token });
  logger.log(`GET ${path} completed`);
  return expectShape(dataWrapper(z.object({}).passthrough()), answer, `GET ${path}`).data as AudioItemDTO;
}

export async function getChapterDetailsReq(
  token: string,
  audioId: string,
  chapterId: string,
): Promise<ChapterDetailsDTO> {
  const path = `/audio/${audioId}/chapter/${chapterId}`;
  const answer = await get({ path, token });
  logger.log(`GET ${path} completed`);
  return expectShape(z.object({ chapter_detail: z.object({}).passthrough() }).passthrough(), answer, `GET ${path}`)
    .chapter_detail as unknown as ChapterDetailsDTO;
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

/** Library list and processing queue are fetched again this often while watched. */
export const LIBRARY_POLL_INTERVAL_MS = 25000;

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

/** A fetched item is reused for this long when a read-along address is opened again. */
export const AUDIO_ITEM_REUSE_MS = 120_000;

export function audioItemQueryOptions(token: string | undefined, audioId: string) {
  return queryOptions({
    queryKey: audioItemQueryKey(token, audioId),
    queryFn: () => getAudioItemReq(validTokenGuard(token), audioId),
    staleTime: AUDIO_ITEM_REUSE_MS,
  });
}

export function chapterDetailsQueryOptions(token: string | undefined, audioConversionId: string, chapterId: string) {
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
