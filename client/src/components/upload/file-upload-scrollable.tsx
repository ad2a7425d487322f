import { memo, useCallback, type HTMLAttributes } from "react";
import { Icons } from "@/components/ui/icons";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Spinner } from "@/components/ui/spinner";
import { useUploadDropzone, type UploadLocation } from "@/hooks/use-upload-dropzone";
import { fileExtensionColor, fileExtensionLabel, formatFileSize } from "@/lib/file-upload";
import { cn } from "@/lib/utils";
import { uploadStateText, useFileUploadStore, type FileUploadJob } from "@/stores/file-upload-store";

function FileIcon({ name }: { name: string }) {
  const label = fileExtensionLabel(name);
  return (
    <span className="relative flex h-10 w-8 shrink-0 items-end justify-center" aria-hidden="true">
      <svg viewBox="0 0 32 40" className="absolute inset-0 size-full" fill={fileExtensionColor(label)}>
        <path d="M4 0h17l11 11v25a4 4 0 0 1-4 4H4a4 4 0 0 1-4-4V4a4 4 0 0 1 4-4z" />
        <path d="M21 0v7a4 4 0 0 0 4 4h7z" fill="#fff" fillOpacity=".4" />
      </svg>
      <span className="relative mb-1.5 max-w-full truncate px-0.5 text-[9px] font-bold leading-none text-white">
        {label}
      </span>
    </span>
  );
}

// One row re-renders only when its own job changes, so a climbing percent
// does not redraw the whole list.
const UploadRow = memo(function UploadRow({
  job,
  onTryAgain,
}: {
  job: FileUploadJob;
  onTryAgain: (job: FileUploadJob) => void;
}) {
  const failed = job.status === "error";
  return (
    <li
      className={cn("flex items-center gap-3 rounded-lg border p-3", failed && "bg-[#f9f1f0]")}
      data-status={job.status}
    >
      <FileIcon name={job.file.name} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-semibold">{job.file.name}</p>
        {failed ? (
          <p className="text-xs">
            Upload error{" "}
            <button
              type="button"
              className="font-medium text-primary underline-offset-4 hover:underline"
              onClick={() => onTryAgain(job)}
            >
              Try again
            </button>
          </p>
        ) : (
          <p className="truncate text-xs text-muted-foreground">
            {formatFileSize(job.file.size)} - {uploadStateText(job)}
          </p>
        )}
      </div>
      {job.status === "done" ? (
        <Icons.circleCheck className="size-5 shrink-0 text-green-600" aria-label="Done" role="img" />
      ) : failed ? (
        <Icons.error className="size-5 shrink-0 text-destructive" aria-label="Failed" role="img" />
      ) : (
        <Spinner className="size-5 shrink-0" />
      )}
    </li>
  );
});

export interface FileUploadScrollableProps extends Omit<HTMLAttributes<HTMLDivElement>, "dir"> {
  location: UploadLocation;
}

/** Every upload job of this page, oldest first. */
export function FileUploadScrollable({ className, location, ...rest }: FileUploadScrollableProps) {
  const uploads = useFileUploadStore((s) => s.uploads);
  const { onDrop } = useUploadDropzone({ location });
  // A new file from the failed one's bytes and name (so without a type); the failed row stays.
  const tryAgain = useCallback((job: FileUploadJob) => onDrop([new File([job.file], job.file.name)]), [onDrop]);
  return (
    <ScrollArea blurY="both" className={cn("max-h-72", className)} {...rest}>
      <ul aria-label="Uploads" className="flex flex-col gap-2 py-2">
        {uploads.map((job, i) => (
          <UploadRow key={i} job={job} onTryAgain={tryAgain} />
        ))}
      </ul>
    </ScrollArea>
  );
}
