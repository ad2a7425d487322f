import { create } from "zustand";

/* Upload jobs of this page: only ever added and updated, never persisted. */

export type FileUploadStatus = "pending" | "createUrl" | "uploadToS3" | "requestingConversion" | "done" | "error";

export interface FileUploadJob {
  /** The picked or dropped file; the job's identity is this object. */
  file: File;
  /** Whole percent, 0 to 100. */
  progress: number;
  status: FileUploadStatus;
}

export interface FileUploadStoreState {
  uploads: FileUploadJob[];
  addUpload: (job: FileUploadJob) => void;
  updateUpload: (job: FileUploadJob) => void;
  removeUpload: (file: File) => void;
}

export const useFileUploadStore = create<FileUploadStoreState>()((set) => ({
  uploads: [],
  addUpload: (job) => set((s) => ({ uploads: [...s.uploads, job] })),
  updateUpload: (job) => set((s) => ({ uploads: s.uploads.map((j) => (j.file === job.file ? job : j)) })),
  removeUpload: (file) => set((s) => ({ uploads: s.uploads.filter((j) => j.file !== file) })),
}));

/** The job list's text for a state; "{p}% uploaded" while sending. */
export function uploadStateText(job: Pick<FileUploadJob, "status" | "progress">): string {
  switch (job.status) {
    case "pending":
      return "Pending";
    case "createUrl":
      return "Creating URL";
    case "uploadToS3":
      return `${job.progress}% uploaded`;
    case "requestingConversion":
      return "Requesting conversion";
    case "done":
      return "Upload Complete";
    case "error":
      return "";
  }
}
