import { z } from "zod";
import { expectShape, dataWrapper, deleteReq, get, post } from "@/services/api/request";
import type { ListNotesReqOptions, Note, NoteUpsert } from "@/services/api/records";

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
