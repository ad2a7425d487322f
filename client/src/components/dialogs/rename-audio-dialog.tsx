import { useQueryClient } from "@tanstack/react-query";
import { useId, useState } from "react";
import { toast } from "sonner";
import { ItemSummaryRow } from "@/components/dialogs/audio-item-summary";
import { patchItem, refreshLibraryLists, useUpdateAudioItemMutation } from "@/hooks/audio-item-mutations";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { ApiException } from "@/lib/exceptions";
import { TITLE_MAX_CHARS, type AudioItemDTO } from "@/contract/records";

export const TITLE_TOO_LONG_MESSAGE = `A title can have at most ${TITLE_MAX_CHARS} characters.`;

// Characters as a reader counts them, not UTF-16 units.
const charCount = (text: string) => [...text].length;

export function RenameAudioDialog({ item, close }: { item: AudioItemDTO; close?: () => void }) {
  const dialog = useDialogClose();
  const queryClient = useQueryClient();
  const mutation = useUpdateAudioItemMutation();
  const [title, setTitle] = useState(item.title ?? DEFAULT_TITLE);
  const tooLong = charCount(title) > TITLE_MAX_CHARS;
  const errorId = useId();

  const save = () => {
    // The service refuses it with its own reason too; this spares the trip.
    if (tooLong) return;
    mutation.mutate(
      { id: item.audioConversionID, title },
      {
        onSuccess: () => {
          toast.success("Update title successful");
          patchItem(queryClient, item.audioConversionID, { title });
          (close ?? dialog.close)();
          refreshLibraryLists(queryClient);
        },
        onError: (error) => toast.error(ApiException.getErrorMessage(error, "Rename audio failed")),
      },
    );
  };

  return (
    <form
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
    >
      <DialogTitle className="sr-only">Rename</DialogTitle>
      <DialogDescription className="sr-only">Give the item a new title.</DialogDescription>
      <ItemSummaryRow
        item={item}
        middle={
          <Input
            aria-label="Title"
            value={title}
            aria-invalid={tooLong}
            aria-describedby={tooLong ? errorId : undefined}
            onChange={(e) => setTitle(e.target.value)}
          />
        }
        action={
          <Button type="submit" className="rounded-full">
            Save
          </Button>
        }
      />
      {tooLong && (
        <p id={errorId} className="mt-2 text-sm font-medium text-destructive">
          {TITLE_TOO_LONG_MESSAGE}
        </p>
      )}
    </form>
  );
}
