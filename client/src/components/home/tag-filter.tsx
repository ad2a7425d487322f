import { ChevronDown } from "lucide-react";
import { Fragment } from "react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import type { TagDTO } from "@/contract/records";
import { AudioBadge } from "@/components/misc/audio-badge";
import { removeTag, toggleTag, type UniqueTag } from "@/lib/library-filters";

/**
 * The filter pill with its menu of the library's tags. The menu button is
 * laid over the whole pill and the chips sit above it, beside rather than
 * inside the button, so each chip's remove button is a control of its own.
 */
export function TagFilter({
  tags,
  selected,
  onChange,
}: {
  tags: UniqueTag[];
  selected: TagDTO[];
  onChange: (selected: TagDTO[]) => void;
}) {
  const shown = selected.length === 0 ? "All tags" : `Filter: ${selected.map((tag) => tag.label).join(" ")}`;
  return (
    <DropdownMenu modal={false}>
      <div className="relative inline-flex items-center gap-1 rounded-full border border-input px-3 py-1 text-sm font-medium hover:bg-accent">
        <DropdownMenuTrigger
          aria-label={shown}
          className="absolute inset-0 cursor-pointer rounded-full focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
        />
        {selected.length === 0 ? (
          <span aria-hidden="true">All tags</span>
        ) : (
          <>
            <span aria-hidden="true">Filter:</span>
            {selected.map((tag) => (
              <AudioBadge
                key={`${tag.label}-${tag.color}`}
                tag={tag}
                className="relative"
                onRemove={() => onChange(removeTag(selected, tag))}
              />
            ))}
          </>
        )}
        <ChevronDown className="size-3" aria-hidden="true" />
      </div>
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
