import {
  infiniteQueryOptions,
  useInfiniteQuery,
  useMutation,
  useQueryClient,
  type InfiniteData,
  type QueryClient,
} from "@tanstack/react-query";
import { z } from "zod";
import { listNotesQueryKey, userEntriesOf } from "@/contract/query-keys";
import { logger } from "@/lib/logger";
import { trackLogNotePadInteraction } from "@/services/analytics-service";
import { expectShape, dataWrapper, deleteReq, get, post } from "@/services/api/request";
import type { ListNotesReqOptions, Note, NoteUpsert } from "@/contract/records";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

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

export interface NotesPage {
  notes: Note[];
  cursorId: string | null;
}
export type NotesPages = InfiniteData<NotesPage>;

/** Loaded pages of every notes list are fetched again this often while watched. */
export const NOTES_REFETCH_INTERVAL_MS = 300000;

export function listNotesQueryOptions(
  token: string | undefined,
  opts: ListNotesReqOptions,
  refetchInterval: number = NOTES_REFETCH_INTERVAL_MS,
) {
  return infiniteQueryOptions({
    queryKey: listNotesQueryKey(token, opts),
    // Not gated on the token: without one the fetch fails with "User not logged in".
    queryFn: ({ pageParam }) => listNotesReq(validTokenGuard(token), { ...opts, cursorId: pageParam }),
    // The first page goes out with an empty cursor, which the request leaves out.
    initialPageParam: "",
    // An empty cursor would ask for the first page again: it ends the list too.
    getNextPageParam: (last: NotesPage) => last.cursorId || undefined,
    refetchInterval,
  });
}

export function useListNotesQuery(opts: ListNotesReqOptions, refetchInterval?: number) {
  const { token } = useUserToken();
  return useInfiniteQuery(listNotesQueryOptions(token, opts, refetchInterval));
}

/** Saved notes leave every page and go, in the order saved, to the head of the first page. */
export function withSavedNotes(data: NotesPages, saved: Note[]): NotesPages {
  const ids = new Set(saved.map((n) => n.id));
  const pages = data.pages.map((page, i) => ({
    ...page,
    notes: [...(i === 0 ? saved : []), ...page.notes.filter((n) => !ids.has(n.id))],
  }));
  return { ...data, pages };
}

export function withoutNote(data: NotesPages, id: string): NotesPages {
  return { ...data, pages: data.pages.map((page) => ({ ...page, notes: page.notes.filter((n) => n.id !== id) })) };
}

function patchNotesLists(client: QueryClient, token: string | undefined, patch: (data: NotesPages) => NotesPages) {
  client.setQueriesData<NotesPages>(userEntriesOf("listNotesReq", token), (old) => (old?.pages ? patch(old) : old));
  // Shown lists fetch again; until then the patch stands, even where the
  // list's options would not select a saved note.
  void client.invalidateQueries(userEntriesOf("listNotesReq", token));
}

export function useUpsertNoteMutation() {
  const { token } = useUserToken();
  const client = useQueryClient();
  return useMutation({
    mutationFn: (notes: NoteUpsert[]) => upsertNotesReq(validTokenGuard(token), notes),
    onSuccess: ({ data }) => {
      logger.log("Notes updated successfully");
      patchNotesLists(client, token, (lists) => withSavedNotes(lists, data));
    },
    onError: (error) => logger.error("Error updating notes", error),
  });
}

export function useDeleteNoteMutation() {
  const { token } = useUserToken();
  const client = useQueryClient();
  return useMutation({
    mutationFn: (noteId: string) => deleteNoteReq({ token: validTokenGuard(token), noteId }),
    onSuccess: (_, noteId) => {
      trackLogNotePadInteraction("note_deleted");
      patchNotesLists(client, token, (lists) => withoutNote(lists, noteId));
    },
    onError: (error) => logger.error("Error deleting note", error),
  });
}
