import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { RadioGroup } from "@/components/ui/radio-group";
import { ApiException } from "@/lib/exceptions";
import type { SonveraVoice } from "@/contract/records";
import { useUserPreferencesQuery } from "@/services/user-service";
import { useVoiceChoice } from "./use-voice-choice";
import { VoiceItem } from "./voice-item";
import { VOICE_OPTIONS } from "./voices";

function VoiceChoice({ stored }: { stored: unknown }) {
  const [selected, setSelected] = useVoiceChoice(stored);
  return (
    <RadioGroup
      aria-label="Voices"
      value={selected ?? ""}
      onValueChange={(value) => setSelected(value as SonveraVoice)}
      className="flex flex-wrap gap-1"
    >
      {VOICE_OPTIONS.map((voice) => (
        <VoiceItem key={voice.value} voice={voice} selected={voice.value === selected} />
      ))}
    </RadioGroup>
  );
}

export function VoiceSelection() {
  const preferences = useUserPreferencesQuery();
  if (preferences.isPending) return <LoadingComponent className="h-40" />;
  if (preferences.isError) {
    return <ErrorComponent header={ApiException.getErrorMessage(preferences.error, "Error fetching preferences.")} />;
  }
  return (
    <section className="flex flex-col gap-2">
      <h2 className="text-xl font-semibold">Voices</h2>
      <p className="text-lg text-secondary-foreground">Select your preferred voice.</p>
      <VoiceChoice stored={preferences.data.voice} />
    </section>
  );
}
