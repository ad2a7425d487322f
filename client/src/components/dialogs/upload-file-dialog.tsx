import { IntakeBadge } from "@/components/dialogs/intake-badge";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { FileUploadScrollable } from "@/components/upload/file-upload-scrollable";
import { UploadDropzone } from "@/components/upload/upload-dropzone";
import { useFileUploadStore } from "@/stores/file-upload-store";

export function UploadFileDialog() {
  const anyDone = useFileUploadStore((s) => s.uploads.some((job) => job.status === "done"));
  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <IntakeBadge>
        <Icons.page className="size-6" />
      </IntakeBadge>
      <DialogTitle className="text-lg font-bold">Upload a file</DialogTitle>
      <DialogDescription className="[@media(max-height:700px)]:hidden">
        Select a file from your computer or drag here
      </DialogDescription>
      <UploadDropzone
        location="upload_file_dialog"
        className="h-auto sm:h-52"
        button={
          <span className="mt-2 w-full rounded-full bg-primary px-4 py-2 text-sm font-medium text-primary-foreground">
            or select file
          </span>
        }
      />
      <FileUploadScrollable location="upload_file_dialog" className="w-full text-left" />
      {anyDone && (
        <p className="text-sm text-muted-foreground">
          After uploading, it takes minutes to convert to audio.
          <br />
          Check the status in the Files page.
        </p>
      )}
    </div>
  );
}
