import { useEffect, useEffectEvent, useState } from "react";
import { useDebouncedValue } from "@/hooks/use-debounced-value";
import type { SonveraVoice } from "@/contract/records";
import { useUpdateUserPreferencesMutation, useUserPreferencesQuery } from "@/services/user-service";
import { VOICE_OPTIONS, VOICE_SAVE_DEBOUNCE_MS, voiceToSave } from "./voices";

function knownVoice(value: unknown): SonveraVoice | undefined {
  return VOICE_OPTIONS.find((option) => option.value === value)?.value;
}

/**
 * The selected voice, starting from the stored preference; a choice that has
 * settled for the debounce time and differs from what the service holds is
 * saved, with no toast (a failure is only logged by the mutation).
 */
export function useVoiceChoice(stored: unknown) {
  const [selected, setSelected] = useState(() => knownVoice(stored));
  const settled = useDebouncedValue(selected, VOICE_SAVE_DEBOUNCE_MS);
  const preferences = useUserPreferencesQuery();
  const mutation = useUpdateUserPreferencesMutation();

  const save = useEffectEvent((voice: SonveraVoice | undefined) => {
    const pending = mutation.isPending ? mutation.variables?.voice : undefined;
    const next = voiceToSave(voice, knownVoice(preferences.data?.voice), pending);
    if (next) mutation.mutate({ voice: next });
  });
  useEffect(() => save(settled), [settled]);

  return [selected, setSelected] as const;
}
