import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { getDefaultStore } from "jotai";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { logger } from "@/lib/logger";
import {
  convertUrlAudioReq,
  getChapterDetailsReq,
  getProcessingQueueReq,
  listAudioItemsReq,
  type AudioConversionDTO,
} from "@/services/api-service";
import {
  sessionConversionHistoryAtom,
  useChapterDetailsQuery,
  useListAudioQuery,
  useProcessingQueueQuery,
  useRequestUrlAudioConversionMutation,
} from "@/services/audio-service";
import { useUserStore } from "@/stores/user-store";

vi.mock("@/services/api-service", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/services/api-service")>()),
  listAudioItemsReq: vi.fn(async () => ({ data: [] })),
  getProcessingQueueReq: vi.fn(async () => ({ processingQueue: [] })),
  getChapterDetailsReq: vi.fn(),
  convertUrlAudioReq: vi.fn(),
}));

function wrapperFor(client: QueryClient) {
  return ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
}

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  document.dispatchEvent(new Event("visibilitychange", { bubbles: true }));
}

const conversion = (id: string) => ({ id, audioURL: `https://a/${id}.mp3` }) as AudioConversionDTO;

let client: QueryClient;
beforeEach(() => {
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
  vi.mocked(listAudioItemsReq).mockClear();
  vi.mocked(getProcessingQueueReq).mockClear();
});
afterEach(() => {
  client.clear();
  setVisibility("visible");
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("library polling", () => {
  it.each([
    ["library list", useListAudioQuery, listAudioItemsReq],
    ["processing queue", useProcessingQueueQuery, getProcessingQueueReq],
  ] as const)("%s: every 25 s while watched, none while hidden, at once when shown", async (_n, hook, op) => {
    vi.useFakeTimers();
    const fetched = vi.mocked(op);
    // Two watchers share one entry and one fetch.
    renderHook(() => [hook(), hook()], { wrapper: wrapperFor(client) });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fetched).toHaveBeenCalledTimes(1);
    expect(fetched).toHaveBeenLastCalledWith("tok");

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
    const { result } = renderHook(() => useListAudioQuery(), { wrapper: wrapperFor(client) });
    await new Promise((r) => setTimeout(r, 10));
    expect(result.current.fetchStatus).toBe("idle");
    expect(listAudioItemsReq).not.toHaveBeenCalled();
  });
});

describe("chapter details", () => {
  it("are fetched once per item and chapter and never go stale", async () => {
    vi.mocked(getChapterDetailsReq).mockResolvedValue({ id: "c1" } as never);
    const wrapper = wrapperFor(client);
    const first = renderHook(() => useChapterDetailsQuery("a1", "c1"), { wrapper });
    await waitFor(() => expect(first.result.current.isSuccess).toBe(true));
    first.unmount();
    const again = renderHook(() => useChapterDetailsQuery("a1", "c1"), { wrapper });
    expect(again.result.current.data).toEqual({ id: "c1" });
    expect(getChapterDetailsReq).toHaveBeenCalledTimes(1);
    expect(getChapterDetailsReq).toHaveBeenCalledWith("tok", "a1", "c1");
  });

  it("an empty id leaves the entry unfetched; no token fails the fetch", async () => {
    vi.mocked(getChapterDetailsReq).mockClear();
    const empty = renderHook(() => useChapterDetailsQuery("a1", ""), { wrapper: wrapperFor(client) });
    expect(empty.result.current.fetchStatus).toBe("idle");
    useUserStore.setState({ user: null });
    const noToken = renderHook(() => useChapterDetailsQuery("a1", "c2"), { wrapper: wrapperFor(client) });
    await waitFor(() => expect(noToken.result.current.isError).toBe(true));
    expect(noToken.result.current.error?.message).toBe("User not logged in");
    expect(getChapterDetailsReq).not.toHaveBeenCalled();
  });
});

describe("conversion of a web address", () => {
  beforeEach(() => {
    localStorage.clear();
    getDefaultStore().set(sessionConversionHistoryAtom, []);
  });

  it("appends each accepted conversion and refreshes the queue before reporting success", async () => {
    vi.mocked(convertUrlAudioReq)
      .mockResolvedValueOnce(conversion("c1"))
      .mockResolvedValueOnce(conversion("c2"));
    const order: string[] = [];
    vi.mocked(getProcessingQueueReq).mockImplementation(async () => {
      order.push("queue fetched");
      return { processingQueue: [] };
    });
    const wrapper = wrapperFor(client);
    renderHook(() => useProcessingQueueQuery(), { wrapper });
    await waitFor(() => expect(order).toEqual(["queue fetched"]));

    const { result } = renderHook(() => useRequestUrlAudioConversionMutation(), { wrapper });
    await act(async () => {
      const first = result.current.mutateAsync("https://x.org/a").then(() => order.push("success 1"));
      const second = result.current.mutateAsync("https://x.org/a").then(() => order.push("success 2"));
      await Promise.all([first, second]);
    });

    expect(convertUrlAudioReq).toHaveBeenCalledWith("https://x.org/a", "tok");
    expect(getDefaultStore().get(sessionConversionHistoryAtom).map((c) => c.id)).toEqual(["c1", "c2"]);
    expect(JSON.parse(localStorage.getItem("sessionConversionHistoryAtom")!)).toHaveLength(2);
    expect(order.indexOf("success 1")).toBeGreaterThan(order.indexOf("queue fetched", 1));
  });

  it("a refused conversion changes nothing and reaches the caller", async () => {
    vi.mocked(convertUrlAudioReq).mockRejectedValueOnce(new Error("nope"));
    const { result } = renderHook(() => useRequestUrlAudioConversionMutation(), {
      wrapper: wrapperFor(client),
    });
    await act(async () => {
      await expect(result.current.mutateAsync("https://x.org/b")).rejects.toThrow("nope");
    });
    expect(getDefaultStore().get(sessionConversionHistoryAtom)).toEqual([]);
    expect(getProcessingQueueReq).not.toHaveBeenCalled();
  });
});

describe("stored conversion history", () => {
  it.each([
    ["invalid JSON", "{oops", []],
    ["not a list", '{"a":1}', []],
    ["a list", '[{"id":"x"}]', [{ id: "x" }]],
  ])("%s", async (_n, stored, expected) => {
    vi.resetModules();
    localStorage.setItem("sessionConversionHistoryAtom", stored);
    const fresh = await import("@/services/audio-service");
    const { getDefaultStore: freshStore } = await import("jotai");
    expect(freshStore().get(fresh.sessionConversionHistoryAtom)).toEqual(expected);
  });

  it("follows a change made by another window", () => {
    const store = getDefaultStore();
    const unsubscribe = store.sub(sessionConversionHistoryAtom, () => {});
    const text = JSON.stringify([{ id: "other" }]);
    localStorage.setItem("sessionConversionHistoryAtom", text);
    window.dispatchEvent(
      new StorageEvent("storage", { key: "sessionConversionHistoryAtom", newValue: text, storageArea: localStorage }),
    );
    expect(store.get(sessionConversionHistoryAtom)).toEqual([{ id: "other" }]);
    unsubscribe();
  });
});
