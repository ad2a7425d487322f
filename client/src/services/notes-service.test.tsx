import { act, renderHook, waitFor } from "@testing-library/react";
import { logger } from "@/lib/logger";
import { trackLogNotePadInteraction } from "@/services/analytics-service";
import type { Note } from "@/contract/records";
import { listNotesQueryKey } from "@/contract/query-keys";
import {
  useDeleteNoteMutation,
  useListNotesQuery,
  useUpsertNoteMutation,
  type NotesPages,
} from "@/services/notes-service";
import { useUserStore } from "@/stores/user-store";
import { newTestQueryClient, wrapperFor } from "@/test/query";

vi.mock("@/services/analytics-service", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  trackLogNotePadInteraction: vi.fn(),
}));
const api = vi.hoisted(() => ({ list: vi.fn(), upsert: vi.fn(), remove: vi.fn() }));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "GET /notes/": api.list,
    "POST /notes/upsert-many": api.upsert,
    "DELETE /notes/3": api.remove,
  }),
);

const n = (id: string, title = id): Note => ({ id, title, body: "", audio_conversion_id: "a", user_id: "u" });
const pages = (...lists: Note[][]): NotesPages => ({
  pages: lists.map((notes, i) => ({ notes, cursorId: i < lists.length - 1 ? `c${i + 1}` : null })),
  pageParams: lists.map((_, i) => (i === 0 ? "" : `c${i}`)),
});
const ids = (data: NotesPages | undefined) => data?.pages.map((p) => p.notes.map((x) => x.id));

function setup() {
  const client = newTestQueryClient();
  const all = listNotesQueryKey("tok", { limit: 5 });
  const item = listNotesQueryKey("tok", { audioConversionId: "other" });
  const foreign = listNotesQueryKey("someone-else", { limit: 5 });
  client.setQueryData(all, pages([n("1"), n("2")], [n("3"), n("4")]));
  client.setQueryData(item, pages([n("9")]));
  client.setQueryData(foreign, pages([n("1")]));
  const wrapper = wrapperFor(client);
  const get = (key: readonly unknown[]) => ids(client.getQueryData<NotesPages>(key));
  const stale = (key: readonly unknown[]) => client.getQueryState(key)!.isInvalidated;
  return { client, wrapper, all, item, foreign, get, stale };
}

beforeEach(() => {
  useUserStore.setState({ user: { email: "e@x", token: "tok", rssUrl: "", userId: "u" } });
  for (const f of Object.values(api)) f.mockReset();
  vi.mocked(trackLogNotePadInteraction).mockClear();
});

describe("notes cache after a write", () => {
  it.each([
    {
      name: "an edited note on the second page moves to the head of every list",
      saved: [n("3", "edited")],
      all: [["3", "1", "2"], ["4"]],
      item: [["3", "9"]],
    },
    {
      name: "several saved notes keep the order the service returned",
      saved: [n("new"), n("2")],
      all: [
        ["new", "2", "1"],
        ["3", "4"],
      ],
      item: [["new", "2", "9"]],
    },
  ])("$name", async ({ saved, all, item }) => {
    const s = setup();
    api.upsert.mockResolvedValue({ data: saved });
    const { result } = renderHook(() => useUpsertNoteMutation(), { wrapper: s.wrapper });
    await act(() => result.current.mutateAsync(saved));
    expect(s.get(s.all)).toEqual(all);
    expect(s.get(s.item)).toEqual(item);
    expect(s.client.getQueryData<NotesPages>(s.all)!.pages.map((p) => p.cursorId)).toEqual(["c1", null]);
    expect([s.stale(s.all), s.stale(s.item)]).toEqual([true, true]);
    expect(s.get(s.foreign)).toEqual([["1"]]);
    expect(s.stale(s.foreign)).toBe(false);
  });

  it("leaves the lists alone when the save fails", async () => {
    const s = setup();
    api.upsert.mockRejectedValue(new Error("down"));
    const logged = vi.spyOn(logger, "error").mockImplementation(() => {});
    const { result } = renderHook(() => useUpsertNoteMutation(), { wrapper: s.wrapper });
    await act(() => result.current.mutateAsync([n("x")]).catch(() => {}));
    expect(s.get(s.all)).toEqual([
      ["1", "2"],
      ["3", "4"],
    ]);
    expect(s.stale(s.all)).toBe(false);
    expect(api.upsert).toHaveBeenCalledTimes(1);
    expect(logged).toHaveBeenCalledWith("Error updating notes", expect.any(Error));
  });

  it("removes a deleted note from every page of every list of the user", async () => {
    const s = setup();
    api.remove.mockResolvedValue({ data: { id: "3" } });
    const { result } = renderHook(() => useDeleteNoteMutation(), { wrapper: s.wrapper });
    await act(() => result.current.mutateAsync("3"));
    expect(api.remove).toHaveBeenCalledWith(expect.objectContaining({ token: "tok" }));
    expect(trackLogNotePadInteraction).toHaveBeenCalledWith("note_deleted");
    expect(s.get(s.all)).toEqual([["1", "2"], ["4"]]);
    expect(s.stale(s.all)).toBe(true);
    expect(s.get(s.foreign)).toEqual([["1"]]);
  });
});

describe("useListNotesQuery", () => {
  it("follows the cursor until a page without one", async () => {
    const s = setup();
    api.list
      .mockResolvedValueOnce({ data: { notes: [n("a")], cursor_id: "next" } })
      .mockResolvedValueOnce({ data: { notes: [n("b")] } });
    const { result } = renderHook(() => useListNotesQuery({ limit: 1 }), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.hasNextPage).toBe(true);
    await act(() => result.current.fetchNextPage());
    await waitFor(() => expect(ids(result.current.data)).toEqual([["a"], ["b"]]));
    expect(result.current.hasNextPage).toBe(false);
    expect(api.list.mock.calls.map(([props]) => props.params)).toEqual([
      { audio_conversion_id: undefined, cursor_id: undefined, include_deleted: undefined, limit: 1 },
      { audio_conversion_id: undefined, cursor_id: "next", include_deleted: undefined, limit: 1 },
    ]);
  });

  it("offers no further page after an empty cursor", async () => {
    const s = setup();
    api.list.mockResolvedValueOnce({ data: { notes: [], cursor_id: "" } });
    const { result } = renderHook(() => useListNotesQuery({ limit: 7 }), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.hasNextPage).toBe(false);
  });

  it("fails without a signed-in user", async () => {
    const s = setup();
    useUserStore.setState({ user: null });
    const { result } = renderHook(() => useListNotesQuery({ limit: 8 }), { wrapper: s.wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.error?.message).toBe("User not logged in");
    expect(api.list).not.toHaveBeenCalled();
  });
});
