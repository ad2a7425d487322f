import type { AudioItemDTO, ChapterDTO, ChaptersDTO } from "@/contract/records";

// The order chapters play in. A chapter the tree no longer holds (the item
// was reconverted while it played) stands just before the first, so moving
// on from it starts the item over instead of stopping.

/** Every chapter of the tree, depth first, each chapter before its children. */
export function flatChildren(chapters: ChaptersDTO | null | undefined): ChapterDTO[] {
  const out: ChapterDTO[] = [];
  const walk = (list: ChapterDTO[] | null | undefined) => {
    for (const chapter of list ?? []) {
      out.push(chapter);
      walk(chapter.children);
    }
  };
  walk(chapters?.children);
  return out;
}

/** Where an item starts; nothing for an item narrated as a whole. */
export function firstChapter(audioItem: AudioItemDTO): ChapterDTO | undefined {
  const children = audioItem.audioConversion?.chapters?.children;
  return Array.isArray(children) ? children[0] : undefined;
}

export function findChapter(audioItem: AudioItemDTO, chapterId: string): ChapterDTO | undefined {
  return flatChildren(audioItem.audioConversion?.chapters).find((c) => c.chapter_id === chapterId);
}

/** The chapter `step` places from `current` in `chapters`; nothing past either end. */
export function stepChapter(chapters: ChapterDTO[], current: ChapterDTO, step: 1 | -1): ChapterDTO | undefined {
  const index = chapters.findIndex((c) => c.chapter_id === current.chapter_id);
  return chapters[index + step];
}

export function isFirstChapter(chapters: ChapterDTO[], chapter: ChapterDTO): boolean {
  return chapters.length > 0 && chapters[0].chapter_id === chapter.chapter_id;
}

/** Shuffle's pick: any chapter, the current one included; `random` is uniform in [0, 1). */
export function randomChapter(chapters: ChapterDTO[], random: () => number): ChapterDTO | undefined {
  return chapters[Math.floor(random() * chapters.length)];
}
