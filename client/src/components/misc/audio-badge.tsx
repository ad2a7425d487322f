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
      {onRemove && <ChipButton label={`Remove ${tag.label}`} icon={Icons.remove} onPress={onRemove} />}
      {tag.label}
      {onAdd && <ChipButton label={`Add ${tag.label}`} icon={Icons.add} onPress={onAdd} />}
    </span>
  );
}

function ChipButton({ label, icon: Icon, onPress }: { label: string; icon: typeof Icons.add; onPress: () => void }) {
  return (
    <button
      type="button"
      aria-label={label}
      className="rounded-full hover:bg-black/10"
      // Keys on the chip's buttons stay with the chip (it may sit inside a menu trigger).
      onKeyDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        onPress();
      }}
    >
      <Icon className="size-3" />
    </button>
  );
}
