import { useState } from "react";
import { toast } from "sonner";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Textarea } from "@/components/ui/textarea";
import { ApiException } from "@/lib/exceptions";
import type { Note } from "@/contract/records";
import { useUpsertNoteMutation } from "@/services/notes-service";
import { useAudioStore } from "@/stores/audio-store";
import { relativeDate } from "./relative-date";

export interface EditNoteDialogProps {
  noteItem: Note;
  closeDialogFn?: () => void;
}

export function EditNoteDialog(props: EditNoteDialogProps) {
  return (
    <DialogContent className="max-h-[90vh] w-2/3 max-w-none overflow-y-auto rounded-2xl" aria-describedby={undefined}>
      <EditNoteForm {...props} />
    </DialogContent>
  );
}

// Mounted with the open dialog, so every opening starts from the note's values.
function EditNoteForm({ noteItem, closeDialogFn }: EditNoteDialogProps) {
  const dialog = useDialogClose();
  const cover = useAudioStore((s) => s.audioItem?.cover_img);
  const mutation = useUpsertNoteMutation();
  const [title, setTitle] = useState(noteItem.title);
  const [body, setBody] = useState(noteItem.body);

  const save = () => {
    mutation.mutate([{ ...noteItem, title, body }], {
      onSuccess: () => (closeDialogFn ?? dialog.close)(),
      onError: (error) => toast.error(ApiException.getErrorMessage(error, "There was an error while saving the note")),
      onSettled: () => mutation.reset(),
    });
  };

  return (
    <form
      className="flex flex-col gap-4"
      onSubmit={(e) => {
        e.preventDefault();
        save();
      }}
    >
      <DialogTitle className="sr-only">Edit note</DialogTitle>
      <div className="flex items-center gap-3">
        <CoverImgWithBackground imgSrc={cover} className="size-12 rounded-md" imgClassName="mt-1" />
        <DialogDescription asChild>
          <div className="text-sm text-secondary-foreground">
            <p>Created {relativeDate(noteItem.created_at_ms)}</p>
            <p>Updated {relativeDate(noteItem.updated_at_ms)}</p>
          </div>
        </DialogDescription>
      </div>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor="edit-note-title">Title</Label>
        <Input id="edit-note-title" value={title} onChange={(e) => setTitle(e.target.value)} />
      </div>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor="edit-note-body">Body</Label>
        <Textarea id="edit-note-body" className="h-48" value={body} onChange={(e) => setBody(e.target.value)} />
      </div>
      <Button type="submit" className="w-40 self-end rounded-full">
        Save
      </Button>
    </form>
  );
}
