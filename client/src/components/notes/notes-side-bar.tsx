import { useMemo, type ReactNode } from "react";
import { toast } from "sonner";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { DialogCloseProvider } from "@/components/dialogs/dialog-close-context";
import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { Button } from "@/components/ui/button";
import { DialogTrigger } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";
import { ApiException } from "@/lib/exceptions";
import type { Note } from "@/contract/records";
import { useDeleteNoteMutation, useListNotesQuery } from "@/services/notes-service";
import { useAudioStore } from "@/stores/audio-store";
import { EditNoteDialog } from "./edit-note-dialog";
import { EmptyNotes } from "./empty-notes";
import { ExportNotesDialog } from "./export-notes-dialog";
import { LoadMoreButton, ShareNoteButton } from "./notes-list";
import { useAddAudioNote } from "./use-add-audio-note";

/** The read-along notes panel: the current item's notes, newest capture first. */
export function NotesSideBar() {
  const audioItem = useAudioStore((s) => s.audioItem);
  if (!audioItem) return <p className="text-sm">Start playing an audio to see your notes.</p>;
  return <ItemNotes audioConversionId={audioItem.audioConversionID} />;
}

function ItemNotes({ audioConversionId }: { audioConversionId: string }) {
  const query = useListNotesQuery({ audioConversionId });
  const { addAudioNote, upsertNoteMutation } = useAddAudioNote();
  const notes = useMemo(() => query.data?.pages.flatMap((p) => p.notes) ?? [], [query.data]);

  if (query.isPending) return <LoadingComponent className="min-h-24" />;
  if (query.isError) {
    return <ErrorComponent header={ApiException.getErrorMessage(query.error, "Failed to load notes")} />;
  }
  return (
    <div className="flex flex-col gap-4">
      <div className="flex gap-2">
        <Button
          variant="outline"
          className="rounded-full"
          onClick={addAudioNote}
          aria-busy={upsertNoteMutation.isPending}
        >
          {upsertNoteMutation.isPending ? <Spinner className="size-4" /> : <Icons.add className="size-4" />}
          Add New
        </Button>
        <DialogCloseProvider>
          <DialogTrigger asChild>
            <Button variant="outline" className="rounded-full">
              <Icons.download className="size-4" />
              Export all notes
            </Button>
          </DialogTrigger>
          <ExportNotesDialog notes={notes} />
        </DialogCloseProvider>
      </div>
      {notes.length === 0 ? (
        <EmptyNotes />
      ) : (
        <ul className="flex flex-col gap-4" aria-label="Notes of this item">
          {notes.map((note) => (
            <NotesSidebarListItem key={note.id} note={note} />
          ))}
        </ul>
      )}
      {query.hasNextPage && (
        <LoadMoreButton fetching={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()} />
      )}
    </div>
  );
}

export function NotesSidebarListItem({ note }: { note: Note }) {
  const deletion = useDeleteNoteMutation();
  const single = useMemo(() => [note], [note]);
  return (
    <li className="mx-8 flex flex-col gap-1 rounded-2xl bg-[#d6f0f9] p-4">
      <h3 className="text-[1.125rem] font-semibold break-words">{note.title}</h3>
      <p className="text-sm font-medium break-words whitespace-pre-wrap text-[#475467]">{note.body}</p>
      <div className="flex items-center">
        <CardDialogButton label="Edit" icon={<Icons.pencil className="size-4" />}>
          <EditNoteDialog noteItem={note} />
        </CardDialogButton>
        <ShareNoteButton note={note} />
        <CardDialogButton label="Export" icon={<Icons.download className="size-4" />}>
          <ExportNotesDialog notes={single} />
        </CardDialogButton>
        <TooltipButton
          variant="ghost"
          size="icon"
          className="ml-auto"
          toolTipContent="Delete"
          aria-label="Delete"
          aria-busy={deletion.isPending}
          onClick={() =>
            deletion.mutate(note.id, {
              onError: (error) => toast.error(ApiException.getErrorMessage(error, "Error deleting note")),
            })
          }
        >
          {deletion.isPending ? <Spinner className="size-4" /> : <Icons.delete className="size-4 text-destructive" />}
        </TooltipButton>
      </div>
    </li>
  );
}

function CardDialogButton({ label, icon, children }: { label: string; icon: ReactNode; children: ReactNode }) {
  return (
    <DialogCloseProvider>
      <DialogTrigger asChild>
        <TooltipButton variant="ghost" size="icon" toolTipContent={label} aria-label={label}>
          {icon}
        </TooltipButton>
      </DialogTrigger>
      {children}
    </DialogCloseProvider>
  );
}
