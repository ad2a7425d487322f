import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { ItemSummaryRow } from "@/components/dialogs/audio-item-summary";
import { patchLibraryLists, refreshLibraryLists, useDeleteAudioItemMutation } from "@/hooks/audio-item-mutations";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { ApiException } from "@/lib/exceptions";
import type { AudioItemDTO } from "@/contract/records";

export function DeleteAudioDialog({ item, close }: { item: AudioItemDTO; close?: () => void }) {
  const dialog = useDialogClose();
  const queryClient = useQueryClient();
  const mutation = useDeleteAudioItemMutation();

  // The player keeps playing a deleted item; only the library forgets it.
  const remove = () =>
    mutation.mutate(item.audioConversionID, {
      onSuccess: () => {
        patchLibraryLists(queryClient, (items) => items.filter((i) => i.audioConversionID !== item.audioConversionID));
        (close ?? dialog.close)();
        refreshLibraryLists(queryClient);
      },
      onError: (error) => toast.error(ApiException.getErrorMessage(error)),
    });

  return (
    <div>
      <DialogTitle className="sr-only">Delete</DialogTitle>
      <DialogDescription className="sr-only">Delete this item from the library.</DialogDescription>
      <ItemSummaryRow
        item={item}
        middle={<p className="truncate font-semibold">{item.title ?? DEFAULT_TITLE}</p>}
        action={
          <Button variant="destructive" className="rounded-full" onClick={remove}>
            Delete
          </Button>
        }
      />
    </div>
  );
}
