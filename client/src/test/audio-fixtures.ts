import type { AudioItemDTO, ChapterDTO } from "@/contract/records";

/** Small records for tests of the audio rules, the player and the play bar. */
export function makeChapter(id: string, children: ChapterDTO[] = [], overrides: Partial<ChapterDTO> = {}): ChapterDTO {
  return {
    chapter_id: id,
    title: `Chapter ${id}`,
    children,
    audio_url: `https://a/${id}.mp3`,
    audio_url_status: "complete",
    audio_preview_url: `https://a/${id}-preview.mp3`,
    audio_preview_url_status: "complete",
    estimated_audio_ms: 1000,
    size: "small",
    word_count: 10,
    ...overrides,
  };
}

export function makeAudioItem(chapters: ChapterDTO[] | null, overrides: Partial<AudioItemDTO> = {}): AudioItemDTO {
  const id = overrides.audioConversionID ?? "item-1";
  return {
    title: "A paper",
    tags: [],
    status: "complete",
    dateAdded: "2024-01-01",
    audioConversionID: id,
    audioURL: "https://a/whole.mp3",
    cover_img: "https://a/cover.png",
    updated_at_ms: 0,
    language: "en",
    audioConversion: {
      audioURL: "https://a/whole.mp3",
      chapters: chapters === null ? null : { children: chapters, num_pages: 1, pdf_title: "" },
      conversionStatus: "complete",
      conversionURLOriginal: "https://example.org/paper.pdf",
      id,
      startTime: 0,
      updated_at_ms: 0,
      voice: "AMY",
    },
    ...overrides,
  };
}

/** A(A1(A1a), A2), B as one item; A2 has only its preview narration. */
export function makeChapterTree() {
  const a1a = makeChapter("A1a");
  const a1 = makeChapter("A1", [a1a]);
  const a2 = makeChapter("A2", [], { audio_url: null });
  const a = makeChapter("A", [a1, a2]);
  const b = makeChapter("B");
  return { item: makeAudioItem([a, b]), a, a1, a1a, a2, b };
}
