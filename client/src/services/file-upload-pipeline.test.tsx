import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import { getDefaultStore } from "jotai";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { useProcessingQueueQuery } from "@/services/audio-service";
import { sessionConversionHistoryAtom, useMultiFileUploadMutation } from "@/services/file-upload-service";
import { useFileUploadStore, type FileUploadJob } from "@/stores/file-upload-store";
import { useUserStore } from "@/stores/user-store";
import { StorageXhr, storageXhr } from "@/test/storage-xhr";
import { newTestQueryClient } from "@/test/query";

// The service refuses `refuse.at` for the file named `refuse.name`.
const api = vi.hoisted(() => {
  const refuse = { at: "", name: "", error: undefined as unknown };
  return {
    refuse,
    uploadUrl: vi.fn(async (props: { payload?: unknown }): Promise<unknown> => {
      const { filename } = props.payload as { filename: string };
      if (refuse.at === "createUrl" && filename === refuse.name) throw refuse.error;
      return { signed_upload_url: "http://storage.test/up", fields: { key: `k-${filename}` } };
    }),
    convert: vi.fn(async (props: { payload?: unknown }): Promise<unknown> => {
      const { url } = props.payload as { url: string };
      if (refuse.at === "requestingConversion" && url.endsWith(refuse.name)) throw refuse.error;
      return { audioConversion: { id: url } };
    }),
    queue: vi.fn(async (_props: unknown) => ({ processingQueue: [] as unknown[] })),
  };
});
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "POST /pdf/get-upload-url": api.uploadUrl,
    "POST /audio/convert-url": api.convert,
    "GET /audio/getProcessingQueue": api.queue,
  }),
);

const file = (name: string) => new File(["x".repeat(10)], name, { type: "application/pdf" });

let client: QueryClient;
let seen: string[];
let updates: number;
let unsubscribe: () => void;

function wrapper({ children }: { children: ReactNode }) {
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

// Each distinct job state as "name:status:progress", in the order they occur.
function record(jobs: FileUploadJob[]) {
  for (const j of jobs) {
    const entry = `${j.file.name}:${j.status}:${j.progress}`;
    if (!seen.includes(entry)) seen.push(entry);
  }
}

beforeEach(() => {
  client = newTestQueryClient();
  useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
  useFileUploadStore.setState({ uploads: [] });
  getDefaultStore().set(sessionConversionHistoryAtom, []);
  vi.stubGlobal("XMLHttpRequest", StorageXhr);
  storageXhr.reset();
  Object.assign(api.refuse, { at: "", name: "" });
  seen = [];
  updates = 0;
  unsubscribe = useFileUploadStore.subscribe((s) => {
    updates += 1;
    record(s.uploads);
  });
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
  api.queue.mockClear();
  api.convert.mockClear();
});
afterEach(() => {
  unsubscribe();
  client.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("upload pipeline", () => {
  it("takes files one at a time through every state, then refreshes the queue", async () => {
    renderHook(() => useProcessingQueueQuery(), { wrapper });
    storageXhr.steps = [
      [1, 4],
      [101, 400], // still 25%: no new store update
      [3, 4],
      [4, 4],
    ];
    const { result } = renderHook(() => useMultiFileUploadMutation("tok"), { wrapper });
    const queueCallsBefore = api.queue.mock.calls.length;
    await act(() => result.current.mutateAsync([file("a.pdf"), file("b.pdf")]));

    expect(seen).toEqual([
      "a.pdf:pending:0",
      "b.pdf:pending:0",
      "a.pdf:createUrl:0",
      "a.pdf:uploadToS3:0",
      "a.pdf:uploadToS3:25",
      "a.pdf:uploadToS3:75",
      "a.pdf:uploadToS3:100",
      "a.pdf:requestingConversion:100",
      "a.pdf:done:100",
      "b.pdf:createUrl:0",
      "b.pdf:uploadToS3:0",
      "b.pdf:uploadToS3:25",
      "b.pdf:uploadToS3:75",
      "b.pdf:uploadToS3:100",
      "b.pdf:requestingConversion:100",
      "b.pdf:done:100",
    ]);
    // Every store update showed something new: repeated percents re-render nothing.
    expect(updates).toBe(seen.length);
    expect(
      getDefaultStore()
        .get(sessionConversionHistoryAtom)
        .map((c) => c.id),
    ).toEqual(["http://storage.test/up/stored/a.pdf", "http://storage.test/up/stored/b.pdf"]);
    expect(api.queue.mock.calls.length).toBe(queueCallsBefore + 1);
    expect(logger.log).toHaveBeenCalledWith("Successfully uploaded 2 files");
  });

  it.each([
    ["the service refuses the upload address", "createUrl"],
    ["the storage upload fails", "uploadToS3"],
    ["the service refuses the conversion", "requestingConversion"],
  ])("stops at the first failure when %s", async (_case, failingStep) => {
    const refusal = new ApiException("Bad", "CLIENT_ERROR", {
      backendErrorPayload: { error_reason: "ODT files can't be converted", error_type: "UNSUPPORTED" },
    });
    Object.assign(api.refuse, { at: failingStep, name: "2.pdf", error: refusal });
    if (failingStep === "uploadToS3") storageXhr.failing.add("2.pdf");
    const { result } = renderHook(() => useMultiFileUploadMutation("tok"), { wrapper });
    let failure: unknown;
    await act(async () => {
      failure = await result.current.mutateAsync([file("1.pdf"), file("2.pdf"), file("3.pdf")]).catch((e) => e);
    });

    const jobs = useFileUploadStore.getState().uploads.map((j) => `${j.file.name}:${j.status}:${j.progress}`);
    expect(jobs).toEqual(["1.pdf:done:100", "2.pdf:error:0", "3.pdf:pending:0"]);
    expect(seen.filter((s) => s.startsWith("3.pdf"))).toEqual(["3.pdf:pending:0"]);
    expect(getDefaultStore().get(sessionConversionHistoryAtom)).toHaveLength(1);
    expect(api.queue).not.toHaveBeenCalled();
    expect(logger.error).toHaveBeenCalledWith("File upload error: ", failure);
    if (failingStep === "uploadToS3") expect(failure).toHaveProperty("message", "XMLHttpRequest error");
    else expect(failure).toBe(refusal);
  });
});
