import { TooltipButton } from "@/components/audio/tooltip-button";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";

export interface AddAudioNoteButtonProps {
  /** True while the captured note is being saved. */
  pending?: boolean;
  onAddNote?: () => void;
}

/** Captures the words being spoken as a note. */
export function AddAudioNoteButton({ pending = false, onAddNote }: AddAudioNoteButtonProps) {
  return (
    <TooltipButton
      variant="ghost"
      size="icon"
      toolTipContent="Add Note"
      aria-label="Add Note"
      aria-busy={pending}
      onClick={onAddNote}
    >
      {pending ? <Spinner className="h-5 w-5" /> : <Icons.addNote className="h-5 w-5" />}
    </TooltipButton>
  );
}
