import { useMutation, type QueryClient } from "@tanstack/react-query";
import { everyEntryOf } from "@/contract/query-keys";
import { logger } from "@/lib/logger";
import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { deleteAudioItemReq, updateAudioItemReq } from "@/services/audio-service";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

/** Every cached library list, for all tokens. */
const LIBRARY_LISTS = everyEntryOf("listAudioItemsReq");

type LibraryList = { data: AudioItemDTO[] } | undefined;

/** Rewrites the items of every cached library list at once. */
export function patchLibraryLists(queryClient: QueryClient, update: (items: AudioItemDTO[]) => AudioItemDTO[]) {
  queryClient.setQueriesData<LibraryList>(LIBRARY_LISTS, (old) =>
    old && Array.isArray(old.data) ? { ...old, data: update(old.data) } : old,
  );
}

export function patchItem(queryClient: QueryClient, id: string, changes: Partial<AudioItemDTO>) {
  patchLibraryLists(queryClient, (items) =>
    items.map((item) => (item.audioConversionID === id ? { ...item, ...changes } : item)),
  );
}

/** Marks the library lists stale so the service's answer replaces the patch. */
export function refreshLibraryLists(queryClient: QueryClient) {
  void queryClient.invalidateQueries(LIBRARY_LISTS);
}

export function useUpdateAudioItemMutation() {
  const { token } = useUserToken();
  return useMutation({
    mutationFn: ({ id, tags, title }: { id: string; tags?: TagDTO[]; title?: string }) =>
      updateAudioItemReq(validTokenGuard(token), id, tags, title),
    onSuccess: () => logger.log("Updated audio item successfully"),
  });
}

export function useDeleteAudioItemMutation() {
  const { token } = useUserToken();
  return useMutation({
    mutationFn: (id: string) => deleteAudioItemReq(validTokenGuard(token), id),
    onSuccess: () => logger.log("Deleted audio item successfully"),
  });
}
