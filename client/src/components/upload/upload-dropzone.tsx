import type { ReactNode } from "react";
import { Icons } from "@/components/ui/icons";
import { useUploadDropzone, type UploadDropzoneOptions } from "@/hooks/use-upload-dropzone";
import { cn } from "@/lib/utils";

export interface UploadDropzoneProps extends UploadDropzoneOptions {
  className?: string;
  showButton?: boolean;
  /** Replaces the "Upload file" pill when given (the upload dialog's "or select file"). */
  button?: ReactNode;
}

export type UploadDropzoneState = ReturnType<typeof useUploadDropzone>;

/** The drop zone block: press it (or Enter/Space) for the file picker, or drop files on it. */
export function UploadDropzone({ showInProgressToast, location, ...rest }: UploadDropzoneProps) {
  const zone = useUploadDropzone({ showInProgressToast, location });
  return <UploadDropzoneBlock zone={zone} {...rest} />;
}

/** The block over a zone its caller holds, for views whose other controls share that zone. */
export function UploadDropzoneBlock({
  zone: { getRootProps, getInputProps, isDragActive },
  className,
  showButton = true,
  button,
}: Omit<UploadDropzoneProps, keyof UploadDropzoneOptions> & { zone: UploadDropzoneState }) {
  return (
    <div
      {...getRootProps({
        role: "button",
        className: cn(
          "flex h-52 w-full cursor-pointer flex-col items-center justify-center gap-1 rounded-xl border-4 border-dashed bg-muted p-4 text-center transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
          isDragActive && "bg-secondary underline",
          className,
        ),
      })}
    >
      <input {...getInputProps({ "aria-hidden": true })} />
      <Icons.upload className="size-6" aria-hidden="true" />
      <span className="font-bold">Upload</span>
      <span className="text-xs text-muted-foreground">Drag and drop</span>
      {showButton &&
        (button ?? (
          <span className="mt-2 rounded-full bg-primary px-4 py-1.5 text-sm font-medium text-primary-foreground">
            Upload file
          </span>
        ))}
    </div>
  );
}
