import { TooltipButton } from "@/components/audio/tooltip-button";
import { useAddAudioNote } from "@/components/notes/use-add-audio-note";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";

/** Captures the words being spoken as a note. */
export function AddAudioNoteButton() {
  const { addAudioNote, upsertNoteMutation } = useAddAudioNote();
  const pending = upsertNoteMutation.isPending;
  return (
    <TooltipButton
      variant="ghost"
      size="icon"
      toolTipContent="Add Note"
      aria-label="Add Note"
      aria-busy={pending}
      onClick={addAudioNote}
    >
      {pending ? <Spinner className="h-5 w-5" /> : <Icons.addNote className="h-5 w-5" />}
    </TooltipButton>
  );
}
