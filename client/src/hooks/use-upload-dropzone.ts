import { useCallback } from "react";
import { useDropzone } from "react-dropzone";
import { toast } from "sonner";
import { ApiException } from "@/lib/exceptions";
import { ACCEPTED_FILE_TYPES, isAcceptedFile } from "@/lib/file-upload";
import { logger } from "@/lib/logger";
import {
  toTrackedFiles,
  trackLogUploadAudioInteraction,
  type UploadInteractionLocation,
} from "@/services/analytics-service";
import { useMultiFileUploadMutation } from "@/services/file-upload-service";
import { useUserToken } from "@/stores/user-store";

export type UploadLocation = Extract<
  UploadInteractionLocation,
  "nav_side_bar_collapsed_dropzone" | "nav_side_bar_dropzone" | "upload_file_dialog" | "web_extension"
>;

export interface UploadDropzoneOptions {
  showInProgressToast?: boolean;
  location: UploadLocation;
}

export const UNACCEPTED_FILES_MESSAGE =
  "Only PDF, DOCX, DOC, EPUB, MOBI, HTML, TXT, PPT, PPTX and RTF files can be converted. Please choose one of those.";

/** Said when some files of a drop or pick are taken and these are not. */
export function leftOutMessage(files: File[]): string {
  return `Not added: ${files.map((f) => f.name).join(", ")}. ${UNACCEPTED_FILES_MESSAGE}`;
}

/** Drag and drop, the file picker and the upload pipeline for one drop zone. */
export function useUploadDropzone({ showInProgressToast = false, location }: UploadDropzoneOptions) {
  const { token } = useUserToken();
  const uploadMutation = useMultiFileUploadMutation(token);
  const { mutateAsync, reset } = uploadMutation;

  const onDrop = useCallback(
    (dropped: File[]) => {
      const files = dropped.filter(isAcceptedFile);
      trackLogUploadAudioInteraction({ location, interaction: "file_dropzone", files: toTrackedFiles(files) });
      if (files.length === 0) {
        toast.error(UNACCEPTED_FILES_MESSAGE);
        return;
      }
      // The rest go on; the user is told which were not taken, not left to count.
      const leftOut = dropped.filter((file) => !isAcceptedFile(file));
      if (leftOut.length > 0) toast.error(leftOutMessage(leftOut));
      const word = files.length > 1 ? "files" : "file";
      const loading = showInProgressToast ? toast.loading(`Uploading ${files.length} ${word}`) : undefined;
      // Awaited rather than passed as mutate callbacks, so the toasts still
      // come when the zone's dialog was closed while the batch ran.
      mutateAsync(files)
        .then(
          () => toast.success(`Added ${files.length} ${word} to your library`),
          (error: unknown) =>
            toast.error(
              error instanceof ApiException
                ? ApiException.getErrorMessage(error)
                : `There was an error uploading your ${word}`,
            ),
        )
        .catch((error: unknown) => logger.error(error))
        .finally(() => {
          if (loading !== undefined) toast.dismiss(loading);
          reset();
        });
    },
    [location, showInProgressToast, mutateAsync, reset],
  );

  const dropzone = useDropzone({
    // The files the zone refuses come along, so the user hears about them.
    onDrop: (accepted, refused) => onDrop([...accepted, ...refused.map((r) => r.file)]),
    accept: ACCEPTED_FILE_TYPES as Record<string, string[]>,
    multiple: true,
  });

  return { ...dropzone, onDrop, uploadMutation };
}
