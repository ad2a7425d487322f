import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { toast } from "sonner";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { trackLogNotePadInteraction } from "@/services/analytics-service";
import type { NoteUpsert } from "@/contract/records";
import { useUpsertNoteMutation } from "@/services/notes-service";
import { useUserPreferencesQuery } from "@/services/user-service";
import { useAudioStore } from "@/stores/audio-store";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { useUserStore } from "@/stores/user-store";
import { useSpokenFrame } from "./use-active-text";

/** Saves the sentence or paragraph being spoken as a note of the current item. */
export function useAddAudioNote() {
  const audioItem = useAudioStore((s) => s.audioItem);
  const chapter = useAudioStore((s) => s.chapter);
  const userId = useUserStore((s) => s.user?.userId);
  const level = useUserPreferencesQuery().data?.audio_note_capture ?? "sentence";
  const { frame } = useSpokenFrame(level);
  const setSidebar = useSetAtom(readalongSidebarStateAtom);
  const upsertNoteMutation = useUpsertNoteMutation();
  const { mutate } = upsertNoteMutation;

  const addAudioNote = useCallback(() => {
    logger.log("Adding audio note");
    if (!audioItem) {
      logger.log("Audio item not found while adding note");
      toast.error("Error adding audio note, no playing audio");
      return;
    }
    if (!userId) {
      logger.log("User not found while adding note");
      toast.error("Error adding audio note, not logged in");
      return;
    }
    if (!chapter) {
      logger.warn("Could not find chapter while adding audio note, creating custom note instead", {
        audioConversionID: audioItem.audioConversionID,
        chapter,
        userId,
      });
    }
    // The frame the listener saw when clicking: its position and its text.
    const { positionSec, text } = frame.current;
    const note: NoteUpsert = {
      audio_conversion_id: audioItem.audioConversionID,
      title: audioItem.title ?? "Audio note",
      body: text ?? "",
      user_id: userId,
      ...(chapter ? { chapter_id: chapter.chapter_id, chapter_audio_offset_ms: positionSec * 1000 } : {}),
    };
    mutate([note], {
      onSuccess: () => {
        trackLogNotePadInteraction("note_added");
        setSidebar("notes");
      },
      onError: (error) => {
        toast.error(ApiException.getErrorMessage(error, "Error adding audio note"));
      },
    });
  }, [audioItem, chapter, userId, frame, mutate, setSidebar]);

  return { addAudioNote, upsertNoteMutation };
}
