import { useEffect, useRef, useState } from "react";
import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { Label } from "@/components/ui/label";
import { Switch } from "@/components/ui/switch";
import { ApiException } from "@/lib/exceptions";
import type { NoteCaptureLength } from "@/contract/records";
import { useUpdateUserPreferencesMutation, useUserPreferencesQuery } from "@/services/user-service";

/** Changes closer together than this send only the last one. */
const SEND_DELAY_MS = 100;

/** The capture-length setting: sentence (on) or paragraph (off). */
export function AudioNoteCaptureToggle() {
  const query = useUserPreferencesQuery();
  if (query.isPending) return <LoadingComponent className="min-h-16" />;
  if (query.isError) {
    return <ErrorComponent header={ApiException.getErrorMessage(query.error, "Error fetching preferences.")} />;
  }
  return <CaptureSwitch initial={query.data.audio_note_capture === "sentence"} />;
}

// Holds its own state from the first render: the setting is not re-read while shown.
function CaptureSwitch({ initial }: { initial: boolean }) {
  const [sentence, setSentence] = useState(initial);
  const { mutate } = useUpdateUserPreferencesMutation();
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const change = (on: boolean) => {
    setSentence(on);
    clearTimeout(timer.current);
    const value: NoteCaptureLength = on ? "sentence" : "paragraph";
    timer.current = setTimeout(() => mutate({ audio_note_capture: value }), SEND_DELAY_MS);
  };

  return (
    <section className="flex flex-col gap-2" aria-labelledby="note-text-length">
      <h2 id="note-text-length" className="text-lg font-semibold">
        Note Text Length
      </h2>
      <p className="text-sm text-secondary-foreground">
        Choose to capture paragraphs or sentences when adding an audio note.
      </p>
      <div className="flex items-center gap-3">
        <Switch id="audio-note-capture-toggle" checked={sentence} onCheckedChange={change} />
        <Label htmlFor="audio-note-capture-toggle">Capture {sentence ? "Sentence" : "Paragraph"}</Label>
      </div>
    </section>
  );
}
