import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { listAudioQueryKey } from "@/contract/query-keys";
import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore } from "@/stores/user-store";

/*
 * The player's current item is a copy taken when it was loaded, so a rename or
 * a tag edit would otherwise never reach the play bar, the read-along titles
 * or the title of the next note. Whenever the signed-in user's library list
 * gets new data (a dialog's patch, the refetch after it, a poll), the current
 * item takes over what the user can change of it from that list. The chapters
 * and the loaded sound are left alone.
 */
export function followLibrary(queryClient: QueryClient): () => void {
  return queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success") return;
    const token = useUserStore.getState().user?.token;
    if (token === undefined || !sameKey(event.query.queryKey, listAudioQueryKey(token))) return;
    const current = useAudioStore.getState().audioItem;
    if (!current) return;
    const list = event.query.state.data as { data?: unknown } | undefined;
    if (!Array.isArray(list?.data)) return;
    const listed = (list.data as AudioItemDTO[]).find((item) => item?.audioConversionID === current.audioConversionID);
    if (!listed) return;
    if (listed.title === current.title && sameTags(listed.tags, current.tags)) return;
    useAudioStore.getState().patchAudioItem(current.audioConversionID, { title: listed.title, tags: listed.tags });
  });
}

function sameTags(a: TagDTO[] | undefined, b: TagDTO[] | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.length !== b.length) return false;
  return a.every((tag, i) => tag.label === b[i].label && tag.color === b[i].color);
}

function sameKey(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((part, i) => part === b[i]);
}

/** Keeps the current item in step with the library list while the signed-in frame is shown. */
export function useCurrentItemFollowsLibrary(): void {
  const queryClient = useQueryClient();
  useEffect(() => followLibrary(queryClient), [queryClient]);
}
