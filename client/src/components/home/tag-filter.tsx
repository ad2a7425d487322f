import { ChevronDown } from "lucide-react";
import { Fragment } from "react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import type { TagDTO } from "@/services/api/records";
import { AudioBadge, TAG_CHIP_ATTR } from "./audio-badge";
import { removeTag, toggleTag, type UniqueTag } from "./library-filters";

/** The filter pill with its menu of the library's tags. */
export function TagFilter({
  tags,
  selected,
  onChange,
}: {
  tags: UniqueTag[];
  selected: TagDTO[];
  onChange: (selected: TagDTO[]) => void;
}) {
  const onChip = (e: React.PointerEvent) => {
    // A press that starts on a chip belongs to the chip, never to the menu.
    if ((e.target as Element).closest?.(`[${TAG_CHIP_ATTR}]`)) e.preventDefault();
  };
  return (
    <DropdownMenu modal={false}>
      <DropdownMenuTrigger asChild onPointerDown={onChip}>
        <div
          role="button"
          tabIndex={0}
          aria-label={selected.length === 0 ? "All tags" : "Tag filter"}
          className="inline-flex cursor-pointer items-center gap-1 rounded-full border border-input px-3 py-1 text-sm font-medium hover:bg-accent"
        >
          {selected.length === 0 ? (
            "All tags"
          ) : (
            <>
              Filter:
              {selected.map((tag) => (
                <AudioBadge
                  key={`${tag.label}-${tag.color}`}
                  tag={tag}
                  onRemove={() => onChange(removeTag(selected, tag))}
                />
              ))}
            </>
          )}
          <ChevronDown className="size-3" aria-hidden="true" />
        </div>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="max-h-80 overflow-y-auto">
        {tags.length === 0 ? (
          <p className="px-2 py-1.5 text-sm">Try creating a tag</p>
        ) : (
          tags.map(({ tag, count }, i) => (
            <Fragment key={`${tag.label}-${tag.color}`}>
              {i > 0 && <DropdownMenuSeparator />}
              <DropdownMenuItem onSelect={() => onChange(toggleTag(selected, tag))}>
                <AudioBadge tag={tag} />
                <span className="text-xs text-secondary-foreground">{count}</span>
              </DropdownMenuItem>
            </Fragment>
          ))
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
