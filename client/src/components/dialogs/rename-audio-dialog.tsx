import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { ItemSummaryRow } from "@/components/dialogs/audio-item-summary";
import { patchItem, refreshLibraryLists, useUpdateAudioItemMutation } from "@/hooks/audio-item-mutations";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { ApiException } from "@/lib/exceptions";
import type { AudioItemDTO } from "@/contract/records";

export function RenameAudioDialog({ item, close }: { item: AudioItemDTO; close?: () => void }) {
  const dialog = useDialogClose();
  const queryClient = useQueryClient();
  const mutation = useUpdateAudioItemMutation();
  const [title, setTitle] = useState(item.title ?? DEFAULT_TITLE);

  const save = () => {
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
        middle={<Input aria-label="Title" value={title} onChange={(e) => setTitle(e.target.value)} />}
        action={
          <Button type="submit" className="rounded-full">
            Save
          </Button>
        }
      />
    </form>
  );
}
