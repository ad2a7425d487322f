import type { AudioItemDTO, Note } from "@/contract/records";

/** The library item a note belongs to, when the library list holds it. */
export function noteItem(items: AudioItemDTO[] | undefined, note: Note): AudioItemDTO | undefined {
  return items?.find((item) => item.audioConversionID === note.audio_conversion_id);
}
