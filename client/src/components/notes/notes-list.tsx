import { useNavigate } from "@tanstack/react-router";
import { useSetAtom } from "jotai";
import { ChevronRight } from "lucide-react";
import { useRef, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { DialogCloseProvider } from "@/components/dialogs/dialog-close-context";
import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { useLoadAudioAndNavigate } from "@/hooks/load-audio-and-navigate";
import { Button } from "@/components/ui/button";
import { DialogTrigger } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";
import { Table, TableBody, TableCell, TableRow } from "@/components/ui/table";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { cn } from "@/lib/utils";
import type { AudioItemDTO, Note } from "@/contract/records";
import { useListAudioQuery } from "@/services/audio-service";
import { useDeleteNoteMutation, useListNotesQuery } from "@/services/notes-service";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { EmptyNotes } from "./empty-notes";
import { noteItem } from "./note-cover";
import { relativeDate } from "./relative-date";
import { ShareNotesDialog } from "./share-notes-dialog";

/** Notes whose title or body holds the search text exactly (case-sensitive); all for an empty search. */
export function filterNotes(notes: Note[], search: string): Note[] {
  if (!search) return notes;
  return notes.filter((n) => n.title.includes(search) || n.body.includes(search));
}

/** "Load more" under a list whose further page is not loaded yet. */
export function LoadMoreButton({ fetching, onClick }: { fetching: boolean; onClick: () => void }) {
  return (
    <Button variant="link" className="w-full" onClick={onClick} disabled={fetching} aria-busy={fetching}>
      {fetching ? <Spinner className="size-4" /> : "Load more"}
    </Button>
  );
}

export interface NotesListProps {
  visualDensity: "large" | "small";
  pageSize: number;
  search?: string;
  className?: string;
}

export function NotesList({ visualDensity, pageSize, search = "", className }: NotesListProps) {
  const query = useListNotesQuery({ limit: pageSize });
  const items = useListAudioQuery().data?.data;

  if (query.isPending) return <LoadingComponent className="min-h-24" />;
  if (query.isError) {
    return (
      <ErrorComponent header={ApiException.getErrorMessage(query.error, "There was a problem fetching your notes.")} />
    );
  }
  const notes = filterNotes(
    query.data.pages.flatMap((p) => p.notes),
    search,
  );
  if (notes.length === 0) return <EmptyNotes />;

  const Row = visualDensity === "large" ? NoteListItemLg : NoteListItemSm;
  return (
    <div className={cn("min-h-0 overflow-y-auto", className)}>
      {/* The small table's text column takes what the button's column (its
          width set on the row) leaves, whatever its words. */}
      <Table aria-label="Notes" className={cn(visualDensity === "small" && "table-fixed")}>
        <TableBody>
          {notes.map((note) => (
            <Row key={note.id} note={note} item={noteItem(items, note)} items={items} />
          ))}
        </TableBody>
      </Table>
      {query.hasNextPage && (
        <LoadMoreButton fetching={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()} />
      )}
    </div>
  );
}

interface RowProps {
  note: Note;
  item: AudioItemDTO | undefined;
  items: AudioItemDTO[] | undefined;
}

/** A clickable table row: clicks that reach it from its own buttons or their dialogs (portals) do not count. */
function ClickableRow({
  label,
  onOpen,
  actions,
  children,
  className,
}: {
  label: string;
  onOpen: () => void;
  actions?: React.RefObject<HTMLElement | null>;
  children: ReactNode;
  className?: string;
}) {
  const row = useRef<HTMLTableRowElement>(null);
  const onClick = (e: MouseEvent) => {
    const target = e.target as Node;
    if (!row.current?.contains(target)) return;
    if (actions?.current?.contains(target)) return;
    onOpen();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.target === row.current && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      onOpen();
    }
  };
  return (
    <TableRow
      ref={row}
      tabIndex={0}
      aria-label={label}
      className={cn(
        "cursor-pointer hover:bg-secondary focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
        className,
      )}
      onClick={onClick}
      onKeyDown={onKeyDown}
    >
      {children}
    </TableRow>
  );
}

function DeleteNoteButton({ note, onError }: { note: Note; onError?: (error: unknown) => void }) {
  const mutation = useDeleteNoteMutation();
  return (
    <TooltipButton
      variant="ghost"
      size="icon"
      toolTipContent="Delete"
      aria-label="Delete"
      aria-busy={mutation.isPending}
      onClick={() => {
        logger.log("Deleting note", note.id);
        mutation.mutate(note.id, { onError });
      }}
    >
      {mutation.isPending ? <Spinner className="size-4" /> : <Icons.delete className="size-4" />}
    </TooltipButton>
  );
}

export function ShareNoteButton({ note, onOpen }: { note: Note; onOpen?: () => void }) {
  return (
    <DialogCloseProvider>
      <DialogTrigger asChild>
        <TooltipButton variant="ghost" size="icon" toolTipContent="Share" aria-label="Share" onClick={onOpen}>
          <Icons.share className="size-4" />
        </TooltipButton>
      </DialogTrigger>
      <ShareNotesDialog note={note} />
    </DialogCloseProvider>
  );
}

// Table columns take at least the width of their longest word, so a note
// holding an address or a line of code would push the date and the buttons
// out of the window: its words may break anywhere instead.
export function NoteListItemLg({ note, item }: RowProps) {
  const navigate = useNavigate();
  const setSidebar = useSetAtom(readalongSidebarStateAtom);
  const actions = useRef<HTMLTableCellElement>(null);
  return (
    <ClickableRow
      label={note.title}
      actions={actions}
      onOpen={() => {
        setSidebar("notes");
        void navigate({
          to: "/readalong/$audioId/$chapterId",
          params: { audioId: note.audio_conversion_id, chapterId: note.chapter_id ?? "" },
        });
      }}
    >
      <TableCell className="w-1/4">
        <div className="flex items-center gap-2">
          <CoverImgWithBackground
            imgSrc={item?.cover_img}
            className="size-8 rounded"
            imgClassName="m-0 size-full object-cover"
          />
          <span className="text-sm font-semibold wrap-anywhere">{note.title}</span>
        </div>
      </TableCell>
      <TableCell className="whitespace-pre-wrap wrap-anywhere">{note.body}</TableCell>
      <TableCell className="whitespace-nowrap">{relativeDate(note.updated_at_ms)}</TableCell>
      <TableCell ref={actions} className="w-24">
        <div className="flex">
          <ShareNoteButton note={note} onOpen={() => logger.log("Opening share dialog")} />
          <DeleteNoteButton note={note} />
        </div>
      </TableCell>
    </ClickableRow>
  );
}

export function NoteListItemSm({ note, item, items }: RowProps) {
  const setSidebar = useSetAtom(readalongSidebarStateAtom);
  const open = useLoadAudioAndNavigate();
  return (
    <ClickableRow
      label={note.title}
      onOpen={() => {
        setSidebar("notes");
        const found = noteItem(items, note);
        if (!found) {
          toast.error("Audio not found, please contact support");
          logger.log(`The audio id attached to note ${note.id} was not found: ${note.audio_conversion_id}`);
          return;
        }
        open(found);
      }}
    >
      <TableCell className="px-2">
        <div className="flex items-center gap-3">
          <CoverImgWithBackground imgSrc={item?.cover_img} className="size-14 rounded-md" imgClassName="mt-1.5" />
          <div className="min-w-0">
            <p className="line-clamp-2 font-semibold break-words">{note.title}</p>
            <p className="line-clamp-2 text-sm break-words">{note.body}</p>
          </div>
        </div>
      </TableCell>
      <TableCell className="w-14 px-2">
        {/* No action of its own: the click is the row's. */}
        <TooltipButton variant="ghost" size="icon" toolTipContent="Open Note" aria-label="Open Note" tabIndex={-1}>
          <ChevronRight className="size-4" />
        </TooltipButton>
      </TableCell>
    </ClickableRow>
  );
}
