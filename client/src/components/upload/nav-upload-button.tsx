import { Icons } from "@/components/ui/icons";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { useUploadDropzone } from "@/hooks/use-upload-dropzone";
import { cn } from "@/lib/utils";

/** The collapsed navigation bar's round upload button: a drop zone of its own. */
export function NavUploadButton() {
  const { getRootProps, getInputProps, isDragActive } = useUploadDropzone({
    showInProgressToast: true,
    location: "nav_side_bar_collapsed_dropzone",
  });
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <div
          {...getRootProps({
            role: "button",
            "aria-label": "Upload file",
            className: cn(
              "flex size-10 cursor-pointer items-center justify-center rounded-full bg-primary text-primary-foreground transition-all focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
              isDragActive && "size-12 shadow-lg",
            ),
          })}
        >
          <input {...getInputProps({ "aria-hidden": true })} />
          <Icons.upload className="size-5" aria-hidden="true" />
        </div>
      </TooltipTrigger>
      <TooltipContent side="right">Upload file</TooltipContent>
    </Tooltip>
  );
}
