import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useSetAtom } from "jotai";
import { atomWithStorage } from "jotai/utils";
import type { SyncStorage } from "jotai/vanilla/utils/atomWithStorage";
import { z } from "zod";
import { everyEntryOf } from "@/contract/query-keys";
import { logger } from "@/lib/logger";
import { expectShape, post } from "@/services/api/request";
import { PdfUploadUrlDTOSchema, type AudioConversionDTO, type PdfUploadUrlDTO } from "@/contract/records";
import { useFileUploadStore } from "@/stores/file-upload-store";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

export async function createPdfUploadUrlReq(filename: string, token: string): Promise<PdfUploadUrlDTO> {
  logger.log(`Creating upload url for ${filename}`);
  const answer = await post({ path: "/pdf/get-upload-url", token, payload: { filename } });
  return expectShape(PdfUploadUrlDTOSchema, answer, "POST /pdf/get-upload-url");
}

export async function convertUrlAudioReq(url: string, token: string): Promise<AudioConversionDTO> {
  logger.log(`Converting audio for ${url}`);
  const answer = await post({ path: "/audio/convert-url", token, payload: { url } });
  return expectShape(z.object({ audioConversion: z.unknown() }).passthrough(), answer, "POST /audio/convert-url")
    .audioConversion as AudioConversionDTO;
}

/* Conversions requested from this installation, oldest first. */

export const CONVERSION_HISTORY_STORAGE_KEY = "sessionConversionHistoryAtom";

function parseHistory(text: string | null): AudioConversionDTO[] | undefined {
  if (text === null) return undefined;
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as AudioConversionDTO[]) : [];
  } catch {
    return [];
  }
}

const historyStorage: SyncStorage<AudioConversionDTO[]> = {
  getItem: (key, initialValue) => parseHistory(localStorage.getItem(key)) ?? initialValue,
  setItem: (key, value) => localStorage.setItem(key, JSON.stringify(value)),
  removeItem: (key) => localStorage.removeItem(key),
  // Follows the same entry when another window of the client changes it.
  subscribe: (key, callback, initialValue) => {
    const onStorage = (event: StorageEvent) => {
      if (event.storageArea !== localStorage || event.key !== key) return;
      callback(parseHistory(event.newValue) ?? initialValue);
    };
    window.addEventListener("storage", onStorage);
    return () => window.removeEventListener("storage", onStorage);
  },
};

export const sessionConversionHistoryAtom = atomWithStorage<AudioConversionDTO[]>(
  CONVERSION_HISTORY_STORAGE_KEY,
  [],
  historyStorage,
  { getOnInit: true },
);

/** Asks the service to narrate a web address; finishes once the queue has been fetched again. */
export function useRequestUrlAudioConversionMutation() {
  const { token } = useUserToken();
  const queryClient = useQueryClient();
  const setHistory = useSetAtom(sessionConversionHistoryAtom);
  return useMutation({
    mutationFn: (url: string) => convertUrlAudioReq(url, validTokenGuard(token)),
    // Sent whatever the web view believes about the network.
    networkMode: "always",
    onSuccess: async (conversion, url) => {
      logger.log("Successfully requested converted url", url);
      setHistory((history) => [...history, conversion]);
      await queryClient.refetchQueries(everyEntryOf("getProcessingQueueReq"));
    },
    onError: (error) => {
      logger.error("Failed to request url conversion", error);
    },
  });
}

// Sent to signed storage as a plain form POST, not through `request`.

export const UPLOAD_TIMEOUT_MS = 300000;

export class UploadError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "UploadError";
  }
}

/** Whole percent, halves upward. */
export function uploadPercent(loaded: number, total: number): number {
  return Math.floor((loaded * 100) / total + 0.5);
}

/**
 * Posts `file` with the signed form `fields` to `signedUrl`; yields the stored
 * document's address from the `Location` header. `timeoutMs` bounds the time
 * between two progress reports and between the last one and the answer.
 */
export function uploadFileToS3Req(
  file: File,
  signedUrl: string,
  fields: Record<string, string>,
  onProgress?: (percent: number) => void,
  timeoutMs?: number,
): Promise<string> {
  logger.log(`Uploading file ${file.name} to ${signedUrl}`);
  return new Promise<string>((resolve, reject) => {
    const form = new FormData();
    for (const [name, value] of Object.entries(fields)) form.append(name, value);
    form.append("file", file, file.name);

    const xhr = new XMLHttpRequest();
    let timer: ReturnType<typeof setTimeout> | undefined;
    let settled = false;
    const clearTimer = () => {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    };
    const fail = (error: Error) => {
      if (settled) return;
      settled = true;
      clearTimer();
      reject(error);
    };

    xhr.upload.addEventListener("progress", (event) => {
      if (!event.lengthComputable || event.total <= 0) return;
      onProgress?.(uploadPercent(event.loaded, event.total));
      clearTimer();
      if (timeoutMs !== undefined && timeoutMs > 0) {
        timer = setTimeout(() => {
          xhr.abort();
          fail(new UploadError("Upload timed out"));
        }, timeoutMs);
      }
    });
    xhr.addEventListener("load", () => {
      if (settled) return;
      clearTimer();
      const location = xhr.getResponseHeader("Location");
      if (!location) {
        fail(new UploadError("No location header in response"));
        return;
      }
      settled = true;
      resolve(location);
    });
    xhr.addEventListener("error", (event) => {
      fail(new UploadError("XMLHttpRequest error", { cause: { request: xhr, event } }));
    });

    xhr.open("POST", signedUrl);
    xhr.send(form);
  });
}

/*
 * The upload pipeline: every file gets a job at once, then one file at a time
 * goes signed target → storage → conversion request. The first failure marks
 * its job and ends the batch; later jobs stay pending.
 */
async function uploadFiles(
  files: File[],
  token: string | undefined,
  onConversion: (conversion: AudioConversionDTO) => void,
): Promise<void> {
  const { addUpload, updateUpload } = useFileUploadStore.getState();
  for (const file of files) addUpload({ file, progress: 0, status: "pending" });
  for (const file of files) {
    try {
      updateUpload({ file, progress: 0, status: "createUrl" });
      const target = await createPdfUploadUrlReq(file.name, validTokenGuard(token));
      updateUpload({ file, progress: 0, status: "uploadToS3" });
      // Progress events come far more often than the whole percent changes;
      // only a change re-renders the job lists.
      let shown = 0;
      const location = await uploadFileToS3Req(
        file,
        target.signed_upload_url,
        target.fields,
        (percent) => {
          if (percent === shown) return;
          shown = percent;
          updateUpload({ file, progress: percent, status: "uploadToS3" });
        },
        UPLOAD_TIMEOUT_MS,
      );
      updateUpload({ file, progress: 100, status: "requestingConversion" });
      onConversion(await convertUrlAudioReq(location, validTokenGuard(token)));
      updateUpload({ file, progress: 100, status: "done" });
    } catch (error) {
      logger.error("File upload error: ", error);
      updateUpload({ file, progress: 0, status: "error" });
      throw error;
    }
  }
}

/** Uploads a batch of files and requests their conversion; finishes once the queue has been fetched again. */
export function useMultiFileUploadMutation(token: string | undefined) {
  const queryClient = useQueryClient();
  const setHistory = useSetAtom(sessionConversionHistoryAtom);
  return useMutation({
    mutationFn: async (files: File[]) => {
      await uploadFiles(files, token, (conversion) => setHistory((history) => [...history, conversion]));
      logger.log(`Successfully uploaded ${files.length} files`);
      await queryClient.refetchQueries(everyEntryOf("getProcessingQueueReq"));
    },
    // Sent whatever the web view believes about the network.
    networkMode: "always",
    onError: (error) => {
      logger.error("Failed to upload files", error);
    },
  });
}
