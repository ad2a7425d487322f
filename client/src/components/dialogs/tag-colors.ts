import type { TagDTO } from "@/contract/records";

/** Colours offered for new tags, in this order. */
export const TAG_PALETTE = [
  "#ABB8C3",
  "#FF6900",
  "#FCB900",
  "#7BDCB5",
  "#00D084",
  "#8ED1FC",
  "#0693E3",
  "#EB144C",
  "#F78DA7",
  "#9900EF",
] as const;

export const MAX_COLOR_CHOICES = 8;
export const CUSTOM_COLOR_START = "#000000";

/** The library's tag colours in order, then the palette; duplicates dropped, first 8 kept. */
export function colorChoices(libraryTags: readonly TagDTO[]): string[] {
  const out: string[] = [];
  for (const color of [...libraryTags.map((t) => t.color), ...TAG_PALETTE]) {
    if (!out.includes(color)) out.push(color);
    if (out.length === MAX_COLOR_CHOICES) break;
  }
  return out;
}
