import { Icons } from "@/components/ui/icons";
import { cn } from "@/lib/utils";
import type { TagDTO } from "@/contract/records";

/** Marks tag chips; the filter button ignores presses that start on one. */
export const TAG_CHIP_ATTR = "data-tag-chip";

export interface AudioBadgeProps {
  tag: TagDTO;
  onRemove?: () => void;
  onAdd?: () => void;
  className?: string;
}

/** One tag: its label on its colour, with optional remove (before) and add (after) buttons. */
export function AudioBadge({ tag, onRemove, onAdd, className }: AudioBadgeProps) {
  return (
    <span
      {...{ [TAG_CHIP_ATTR]: "" }}
      className={cn(
        "inline-flex shrink-0 items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium whitespace-nowrap text-foreground",
        className,
      )}
      style={{ backgroundColor: tag.color }}
    >
      {onRemove && (
        <button
          type="button"
          aria-label={`Remove ${tag.label}`}
          className="rounded-full hover:bg-black/10"
          // Keys on the chip's buttons stay with the chip (it may sit inside a menu trigger).
          onKeyDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            onRemove();
          }}
        >
          <Icons.remove className="size-3" />
        </button>
      )}
      {tag.label}
      {onAdd && (
        <button
          type="button"
          aria-label={`Add ${tag.label}`}
          className="rounded-full hover:bg-black/10"
          // Keys on the chip's buttons stay with the chip (it may sit inside a menu trigger).
          onKeyDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            onAdd();
          }}
        >
          <Icons.add className="size-3" />
        </button>
      )}
    </span>
  );
}
