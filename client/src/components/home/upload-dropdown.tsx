import type { ReactNode } from "react";
import { DialogDropdown, DialogItem } from "@/components/dialogs/dialog-dropdown";
import { Button } from "@/components/ui/button";
import { ForwardEmailDialog } from "@/components/dialogs/forward-email-dialog";
import { LinkWebDialog } from "@/components/dialogs/link-web-dialog";
import { UploadFileDialog } from "@/components/dialogs/upload-file-dialog";
import { Icons } from "@/components/ui/icons";
import { trackLogUploadAudioInteraction, type UploadInteractionLocation } from "@/services/analytics-service";

function UploadEntry({
  icon,
  label,
  location,
  children,
}: {
  icon: ReactNode;
  label: string;
  location: UploadInteractionLocation;
  children: ReactNode;
}) {
  return (
    <DialogItem
      triggerChildren={
        <>
          {icon}
          {label}
        </>
      }
      onOpenChange={(open) => open && trackLogUploadAudioInteraction({ location, interaction: "dialog_opened" })}
    >
      {children}
    </DialogItem>
  );
}

export function UploadDropdown() {
  return (
    <DialogDropdown
      onOpenChange={(open) =>
        open && trackLogUploadAudioInteraction({ location: "app_bar_btn_drop_down", interaction: "drop_down_opened" })
      }
      contentProps={{ align: "end" }}
      trigger={
        <Button className="hidden rounded-full sm:inline-flex" aria-label="Start sonvera">
          <Icons.upload className="size-4" aria-hidden="true" />
          <span className="hidden md:inline">Start sonvera</span>
        </Button>
      }
    >
      <UploadEntry icon={<Icons.page className="size-4" />} label="Upload a file" location="upload_file_dialog">
        <UploadFileDialog />
      </UploadEntry>
      <UploadEntry icon={<Icons.link className="size-4" />} label="Link to web page or PDF" location="link_dialog">
        <LinkWebDialog />
      </UploadEntry>
      <UploadEntry icon={<Icons.email className="size-4" />} label="Forward an email" location="forward_email_dialog">
        <ForwardEmailDialog />
      </UploadEntry>
    </DialogDropdown>
  );
}
