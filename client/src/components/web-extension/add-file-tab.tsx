import type { MouseEvent } from "react";
import { FileUploadScrollable } from "@/components/upload/file-upload-scrollable";
import { UploadDropzoneBlock } from "@/components/upload/upload-dropzone";
import { ConvertButton } from "@/components/web-extension/convert-button";
import { useUploadDropzone } from "@/hooks/use-upload-dropzone";
import { useFileUploadStore } from "@/stores/file-upload-store";

/**
 * The compact zone until something is uploading, then the job list, which
 * takes drops and clicks for the same zone; the button opens its file picker.
 */
export function AddFileTab() {
  const zone = useUploadDropzone({ location: "web_extension" });
  const hasUploads = useFileUploadStore((s) => s.uploads.length > 0);
  const listZoneProps = zone.getRootProps({
    className: zone.isDragActive ? "min-h-24 rounded-xl bg-secondary" : "min-h-24 rounded-xl",
    // A row's own button ("Try again") must not also open the picker.
    onClick: (event: MouseEvent<HTMLElement>) => {
      if ((event.target as HTMLElement).closest("button")) event.stopPropagation();
    },
  });
  return (
    <div className="flex flex-col gap-4">
      {hasUploads ? (
        <>
          <input {...zone.getInputProps({ "aria-hidden": true })} />
          <FileUploadScrollable location="web_extension" {...listZoneProps} />
        </>
      ) : (
        <UploadDropzoneBlock zone={zone} showButton={false} className="h-auto max-h-[124px] py-4" />
      )}
      <ConvertButton state={zone.uploadMutation.status} onClick={zone.open} />
    </div>
  );
}
