import sonveraLogoLong from "@/assets/imgs/sonveraLogoLong.png";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Spinner } from "@/components/ui/spinner";
import { logger } from "@/lib/logger";
import type { Note } from "@/contract/records";
import { useListAudioQuery } from "@/services/audio-service";
import { noteItem } from "./note-cover";
import { relativeDate } from "./relative-date";
import { shareNote } from "./share-note";

/** The share card; its content goes into the dialog its host opens. */
export function ShareNotesDialog({ note }: { note: Note }) {
  const { close } = useDialogClose();
  const cover = noteItem(useListAudioQuery().data?.data, note)?.cover_img;
  return (
    <DialogContent
      className="flex max-h-[80vh] max-w-[25rem] flex-col gap-8 overflow-y-auto bg-linear-to-b from-[#AFE6F6] to-[#EAECF0]"
      aria-describedby={undefined}
    >
      <DialogTitle className="sr-only">Share note</DialogTitle>
      <div className="flex flex-col gap-4 rounded-xl bg-white p-4">
        <div className="flex items-center gap-3">
          {cover ? (
            <CoverImgWithBackground imgSrc={cover} className="size-16 rounded-md" imgClassName="mt-1.5" />
          ) : (
            <div className="flex size-16 shrink-0 items-center justify-center">
              <Spinner />
            </div>
          )}
          <div className="min-w-0">
            <p className="font-semibold break-words">{note.title}</p>
            <DialogDescription className="text-sm text-secondary-foreground">
              {relativeDate(note.updated_at_ms)}
            </DialogDescription>
          </div>
        </div>
        {/* The scroll area's content grows to its longest word and is clipped at the side: an
            address in a note must break to be read. */}
        <ScrollArea className="max-h-[40vh]">
          <p className="text-[1.125rem] leading-[2.25rem] font-semibold whitespace-pre-wrap wrap-anywhere text-[#344054]">
            {note.body}
          </p>
        </ScrollArea>
        {/* Width from the height and the picture's own proportions: WebKitGTK stretches a fit-content image. */}
        <img src={sonveraLogoLong} alt="Sonvera" className="h-8 w-auto self-start" />
      </div>
      <div className="flex gap-3">
        <Button
          variant="secondary"
          className="flex-1"
          onClick={() => {
            logger.log("See on notes button clicked");
            close();
          }}
        >
          <Icons.notes className="size-4" />
          See on notes
        </Button>
        <Button
          className="flex-1"
          onClick={() => {
            logger.log("Share button clicked");
            shareNote(note.title, note.body);
            close();
          }}
        >
          <Icons.share className="size-4" />
          Share
        </Button>
      </div>
    </DialogContent>
  );
}
