import { useId, useState } from "react";
import { toast } from "sonner";
import { z } from "zod";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { IntakeBadge } from "@/components/dialogs/intake-badge";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Separator } from "@/components/ui/separator";
import { ApiException } from "@/lib/exceptions";
import { trackLogUploadAudioInteraction } from "@/services/analytics-service";
import { useRequestUrlAudioConversionMutation } from "@/services/file-upload-service";

// An absolute address with its scheme; a bare host name does not parse.
const urlSchema = z.string().url();

export function LinkWebDialog({ close }: { close?: () => void }) {
  const dialog = useDialogClose();
  const mutation = useRequestUrlAudioConversionMutation();
  const [url, setUrl] = useState("");
  const [invalid, setInvalid] = useState(false);
  const fieldId = useId();
  const errorId = useId();

  const submit = () => {
    if (!urlSchema.safeParse(url).success) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    trackLogUploadAudioInteraction({ location: "link_dialog", interaction: "link_submitted", url });
    const closeDialog = close ?? dialog.close;
    const { mutateAsync, reset } = mutation;
    // Awaited rather than passed as mutate callbacks: the service may take a
    // few seconds to try the address, and a refusal must still be told when
    // the dialog was closed meanwhile.
    mutateAsync(url)
      .then(
        () => {
          toast.success(`Added ${url} to your library`);
          closeDialog();
        },
        (error: unknown) =>
          toast.error(ApiException.getErrorMessage(error, "There was an error while requesting conversion")),
      )
      .finally(() => reset());
  };

  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <IntakeBadge>
        <Icons.link className="size-6" />
      </IntakeBadge>
      <DialogTitle className="text-lg font-bold">Link to web page</DialogTitle>
      <DialogDescription>Paste the URL of a website or pdf</DialogDescription>
      <form
        noValidate
        className="flex w-full flex-col gap-3 text-left"
        onSubmit={(e) => {
          e.preventDefault();
          submit();
        }}
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={fieldId}>URL</Label>
          <Input
            id={fieldId}
            type="url"
            placeholder="www.example.com"
            value={url}
            aria-invalid={invalid}
            aria-describedby={invalid ? errorId : undefined}
            onChange={(e) => setUrl(e.target.value)}
            onPaste={(e) =>
              trackLogUploadAudioInteraction({
                location: "link_dialog",
                interaction: "link_pasted",
                url: e.clipboardData.getData("text"),
              })
            }
          />
          {invalid && (
            <p id={errorId} className="text-sm font-medium text-destructive">
              Invalid url
            </p>
          )}
        </div>
        <Separator />
        <Button type="submit" className="w-full rounded-full" disabled={mutation.isPending}>
          Convert to audio
        </Button>
      </form>
    </div>
  );
}
