import { useNavigate } from "@tanstack/react-router";
import { Ellipsis } from "lucide-react";
import { useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { DeleteAudioDialog } from "@/components/dialogs/delete-audio-dialog";
import { DialogDropdown, DialogItem } from "@/components/dialogs/dialog-dropdown";
import { EditTagsDialog } from "@/components/dialogs/edit-tags-dialog";
import { RenameAudioDialog } from "@/components/dialogs/rename-audio-dialog";
import { useAudioLoad } from "@/hooks/use-audio-load";
import { Icons } from "@/components/ui/icons";
import { DEFAULT_TITLE } from "@/lib/audio-utils";
import { firstChapter } from "@/lib/playback/chapters";
import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { AudioBadge } from "@/components/misc/audio-badge";

/** One library card: plays the item and opens the read-along view when clicked. */
export function AudioListItem({ item, uniqueTags }: { item: AudioItemDTO; uniqueTags: TagDTO[] }) {
  const { loadAudio } = useAudioLoad();
  const navigate = useNavigate();
  const card = useRef<HTMLDivElement>(null);
  const options = useRef<HTMLElement | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  // The menu closes on the press that precedes a click outside it; a click
  // that started while it was open must not play.
  const openAtPress = useRef(false);

  const play = () => {
    loadAudio(item);
    const first = firstChapter(item);
    void navigate({
      to: "/readalong/$audioId/$chapterId",
      params: { audioId: item.audioConversionID, chapterId: first?.chapter_id ?? "" },
    });
  };

  const onClick = (e: MouseEvent) => {
    const target = e.target as Node;
    if (menuOpen || openAtPress.current) return;
    // Clicks in the card's menus and dialogs reach here through portals.
    if (!card.current?.contains(target)) return;
    if (options.current?.contains(target)) return;
    play();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.target === card.current && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      play();
    }
  };

  const title = item.title ?? DEFAULT_TITLE;
  return (
    <div
      ref={card}
      tabIndex={0}
      role="group"
      aria-label={title}
      data-testid="audio-card"
      className="flex w-28 cursor-pointer flex-col gap-1 rounded-lg p-1 hover:bg-secondary focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none sm:w-44"
      onPointerDownCapture={() => (openAtPress.current = menuOpen)}
      onClick={onClick}
      onKeyDown={onKeyDown}
    >
      <CoverImgWithBackground
        imgSrc={item.cover_img}
        className="aspect-auto h-24 rounded-lg"
        imgClassName="mt-2 w-auto h-20 mx-auto"
      />
      <p className="line-clamp-2 text-sm font-medium">{title}</p>
      {item.tags?.length > 0 && (
        <div className="flex gap-1 overflow-x-auto pb-1">
          {item.tags.map((tag, i) => (
            <AudioBadge key={`${i}-${tag.label}-${tag.color}`} tag={tag} />
          ))}
        </div>
      )}
      <div className="mt-auto flex justify-end">
        <DialogDropdown
          open={menuOpen}
          onOpenChange={setMenuOpen}
          triggerRef={options}
          trigger={
            <TooltipButton
              toolTipContent="Options"
              aria-label="Options"
              variant="ghost"
              size="icon"
              className="size-8 rounded-full"
            >
              <Ellipsis className="size-4" />
            </TooltipButton>
          }
        >
          <DialogItem
            triggerChildren={
              <>
                <Icons.rename className="size-4" />
                Rename
              </>
            }
          >
            <RenameAudioDialog item={item} />
          </DialogItem>
          <DialogItem
            triggerChildren={
              <>
                <Icons.add className="size-4" />
                Add tags
              </>
            }
          >
            <EditTagsDialog item={item} uniqueTags={uniqueTags} />
          </DialogItem>
          <DialogItem
            triggerChildren={
              <>
                <Icons.delete className="size-4" />
                Delete
              </>
            }
          >
            <DeleteAudioDialog item={item} />
          </DialogItem>
        </DialogDropdown>
      </div>
    </div>
  );
}
