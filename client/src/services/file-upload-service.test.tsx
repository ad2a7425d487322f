import { act, renderHook, waitFor } from "@testing-library/react";
import { getDefaultStore } from "jotai";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioConversionDTO } from "@/contract/records";
import { useProcessingQueueQuery } from "@/services/audio-service";
import { sessionConversionHistoryAtom, useRequestUrlAudioConversionMutation } from "@/services/file-upload-service";
import { useSignedInQueryClient, wrapperFor } from "@/test/query";

const api = vi.hoisted(() => ({
  getProcessingQueueReq: vi.fn(async (_props: unknown) => ({ processingQueue: [] as unknown[] })),
  convertUrlAudioReq: vi.fn(async (_props: unknown): Promise<unknown> => undefined),
}));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "GET /audio/getProcessingQueue": api.getProcessingQueueReq,
    "POST /audio/convert-url": api.convertUrlAudioReq,
  }),
);
const { getProcessingQueueReq, convertUrlAudioReq } = api;

const conversion = (id: string) => ({ id, audioURL: `https://a/${id}.mp3` }) as AudioConversionDTO;

const client = useSignedInQueryClient();
beforeEach(() => {
  vi.mocked(getProcessingQueueReq).mockClear();
});

describe("conversion of a web address", () => {
  beforeEach(() => {
    localStorage.clear();
    getDefaultStore().set(sessionConversionHistoryAtom, []);
  });

  it("appends each accepted conversion and refreshes the queue before reporting success", async () => {
    vi.mocked(convertUrlAudioReq)
      .mockResolvedValueOnce({ audioConversion: conversion("c1") })
      .mockResolvedValueOnce({ audioConversion: conversion("c2") });
    const order: string[] = [];
    vi.mocked(getProcessingQueueReq).mockImplementation(async () => {
      order.push("queue fetched");
      return { processingQueue: [] };
    });
    const wrapper = wrapperFor(client());
    renderHook(() => useProcessingQueueQuery(), { wrapper });
    await waitFor(() => expect(order).toEqual(["queue fetched"]));

    const { result } = renderHook(() => useRequestUrlAudioConversionMutation(), { wrapper });
    await act(async () => {
      const first = result.current.mutateAsync("https://x.org/a").then(() => order.push("success 1"));
      const second = result.current.mutateAsync("https://x.org/a").then(() => order.push("success 2"));
      await Promise.all([first, second]);
    });

    expect(convertUrlAudioReq).toHaveBeenCalledWith(
      expect.objectContaining({ payload: { url: "https://x.org/a" }, token: "tok" }),
    );
    expect(
      getDefaultStore()
        .get(sessionConversionHistoryAtom)
        .map((c) => c.id),
    ).toEqual(["c1", "c2"]);
    expect(JSON.parse(localStorage.getItem("sessionConversionHistoryAtom")!)).toHaveLength(2);
    expect(order.indexOf("success 1")).toBeGreaterThan(order.indexOf("queue fetched", 1));
  });

  it("a refused conversion changes nothing and reaches the caller", async () => {
    vi.mocked(convertUrlAudioReq).mockRejectedValueOnce(new Error("nope"));
    const { result } = renderHook(() => useRequestUrlAudioConversionMutation(), {
      wrapper: wrapperFor(client()),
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
    const fresh = await import("@/services/file-upload-service");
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
