import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useChapterDetailsQuery, useListAudioQuery, useProcessingQueueQuery } from "@/services/audio-service";
import { useUserStore } from "@/stores/user-store";
import { useSignedInQueryClient, wrapperFor } from "@/test/query";

const api = vi.hoisted(() => ({
  listAudioItemsReq: vi.fn(async (_props: unknown) => ({ data: [] })),
  getProcessingQueueReq: vi.fn(async (_props: unknown) => ({ processingQueue: [] })),
  getChapterDetailsReq: vi.fn(async (_props: unknown): Promise<unknown> => undefined),
}));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "GET /audio/": api.listAudioItemsReq,
    "GET /audio/getProcessingQueue": api.getProcessingQueueReq,
    "GET /audio/a1/chapter/c1": api.getChapterDetailsReq,
    "GET /audio/a1/chapter/c2": api.getChapterDetailsReq,
  }),
);
const { listAudioItemsReq, getProcessingQueueReq, getChapterDetailsReq } = api;

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  document.dispatchEvent(new Event("visibilitychange", { bubbles: true }));
}

const client = useSignedInQueryClient();
beforeEach(() => {
  vi.mocked(listAudioItemsReq).mockClear();
  vi.mocked(getProcessingQueueReq).mockClear();
});
afterEach(() => {
  setVisibility("visible");
});

describe("library polling", () => {
  it.each([
    ["library list", useListAudioQuery, listAudioItemsReq],
    ["processing queue", useProcessingQueueQuery, getProcessingQueueReq],
  ] as const)("%s: every 25 s while watched, none while hidden, at once when shown", async (_n, hook, op) => {
    vi.useFakeTimers();
    const fetched = vi.mocked(op);
    // Two watchers share one entry and one fetch.
    renderHook(() => [hook(), hook()], { wrapper: wrapperFor(client()) });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fetched).toHaveBeenCalledTimes(1);
    expect(fetched).toHaveBeenLastCalledWith(expect.objectContaining({ token: "tok" }));

    await act(() => vi.advanceTimersByTimeAsync(24_900));
    expect(fetched).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(fetched).toHaveBeenCalledTimes(2);

    act(() => setVisibility("hidden"));
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetched).toHaveBeenCalledTimes(2);

    act(() => setVisibility("visible"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fetched).toHaveBeenCalledTimes(3);
  });

  it("fetches nothing for a signed-out user", async () => {
    useUserStore.setState({ user: null });
    const { result } = renderHook(() => useListAudioQuery(), { wrapper: wrapperFor(client()) });
    await new Promise((r) => setTimeout(r, 10));
    expect(result.current.fetchStatus).toBe("idle");
    expect(listAudioItemsReq).not.toHaveBeenCalled();
  });
});

describe("chapter details", () => {
  it("are fetched once per item and chapter and never go stale", async () => {
    getChapterDetailsReq.mockResolvedValue({ chapter_detail: { id: "c1" } });
    const wrapper = wrapperFor(client());
    const first = renderHook(() => useChapterDetailsQuery("a1", "c1"), { wrapper });
    await waitFor(() => expect(first.result.current.isSuccess).toBe(true));
    first.unmount();
    const again = renderHook(() => useChapterDetailsQuery("a1", "c1"), { wrapper });
    expect(again.result.current.data).toEqual({ id: "c1" });
    expect(getChapterDetailsReq).toHaveBeenCalledTimes(1);
    expect(getChapterDetailsReq).toHaveBeenCalledWith(
      expect.objectContaining({ path: "/audio/a1/chapter/c1", token: "tok" }),
    );
  });

  it("an empty id leaves the entry unfetched; no token fails the fetch", async () => {
    vi.mocked(getChapterDetailsReq).mockClear();
    const empty = renderHook(() => useChapterDetailsQuery("a1", ""), { wrapper: wrapperFor(client()) });
    expect(empty.result.current.fetchStatus).toBe("idle");
    useUserStore.setState({ user: null });
    const noToken = renderHook(() => useChapterDetailsQuery("a1", "c2"), { wrapper: wrapperFor(client()) });
    await waitFor(() => expect(noToken.result.current.isError).toBe(true));
    expect(noToken.result.current.error?.message).toBe("User not logged in");
    expect(getChapterDetailsReq).not.toHaveBeenCalled();
  });
});
