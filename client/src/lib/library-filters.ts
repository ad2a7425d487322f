import type { AudioItemDTO, TagDTO } from "@/contract/records";

// Tags are identified by label and colour together: "to-do" in red and
// "to-do" in blue are two different tags.

export const sameTag = (a: TagDTO, b: TagDTO) => a.label === b.label && a.color === b.color;

export const hasTag = (tags: readonly TagDTO[], tag: TagDTO) => tags.some((t) => sameTag(t, tag));

export interface UniqueTag {
  tag: TagDTO;
  /** Occurrences over all items. */
  count: number;
}

/** Distinct tags over the library, in order of first appearance, with counts. */
export function uniqueTags(items: readonly AudioItemDTO[]): UniqueTag[] {
  const out: UniqueTag[] = [];
  for (const item of items) {
    for (const tag of item.tags ?? []) {
      const seen = out.find((u) => sameTag(u.tag, tag));
      if (seen) seen.count += 1;
      else out.push({ tag: { label: tag.label, color: tag.color }, count: 1 });
    }
  }
  return out;
}

/** Items carrying at least one selected tag; all items when none is selected. */
export function filterByTags(items: readonly AudioItemDTO[], selected: readonly TagDTO[]): AudioItemDTO[] {
  if (selected.length === 0) return [...items];
  return items.filter((item) => (item.tags ?? []).some((t) => hasTag(selected, t)));
}

/** Case-insensitive match on the title ("untitled" when missing) or any tag label. */
export function filterBySearch(items: readonly AudioItemDTO[], search: string): AudioItemDTO[] {
  const needle = search.toLowerCase();
  if (needle === "") return [...items];
  return items.filter(
    (item) =>
      (item.title ?? "untitled").toLowerCase().includes(needle) ||
      (item.tags ?? []).some((t) => t.label.toLowerCase().includes(needle)),
  );
}

/** Selects the tag, or deselects exactly that tag when it is already selected. */
export function toggleTag(selected: readonly TagDTO[], tag: TagDTO): TagDTO[] {
  return hasTag(selected, tag) ? removeTag(selected, tag) : [...selected, tag];
}

export function removeTag(selected: readonly TagDTO[], tag: TagDTO): TagDTO[] {
  return selected.filter((t) => !sameTag(t, tag));
}
