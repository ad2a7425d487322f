import amySample from "@/assets/audio/voices/amy-2.mp3";
import danSample from "@/assets/audio/voices/dan-2.mp3";
import livSample from "@/assets/audio/voices/liv-2.mp3";
import scarlettSample from "@/assets/audio/voices/scarlett-2.mp3";
import willSample from "@/assets/audio/voices/will-2.mp3";
import amyPortrait from "@/assets/imgs/voices/voice-amy.webp";
import danPortrait from "@/assets/imgs/voices/voice-dan.webp";
import livPortrait from "@/assets/imgs/voices/voice-liv.webp";
// Carried in the code itself rather than as a file of its own.
import scarlettPortrait from "@/assets/imgs/voices/voice-scarlett.webp?inline";
import willPortrait from "@/assets/imgs/voices/voice-will.webp";
import type { SonveraVoice } from "@/contract/records";

export interface VoiceOption {
  value: SonveraVoice;
  name: string;
  portrait: string;
  sample: string;
}

/** The voices in the order the settings view shows them. */
export const VOICE_OPTIONS: readonly VoiceOption[] = [
  { value: "WILL", name: "Will", portrait: willPortrait, sample: willSample },
  { value: "AMY", name: "Amy", portrait: amyPortrait, sample: amySample },
  { value: "DAN", name: "Dan", portrait: danPortrait, sample: danSample },
  { value: "LIV", name: "Liv", portrait: livPortrait, sample: livSample },
  { value: "SCARLETT", name: "Scarlett", portrait: scarlettPortrait, sample: scarlettSample },
];

export const VOICE_SAVE_DEBOUNCE_MS = 100;

/**
 * The voice to send once the choice has settled, or null. It is compared with
 * what the service will hold once a save still running has finished, so
 * going back to the stored voice while that save runs is sent as well.
 */
export function voiceToSave(
  settled: SonveraVoice | undefined,
  cached: SonveraVoice | undefined,
  pending: SonveraVoice | undefined,
): SonveraVoice | null {
  if (!settled) return null;
  const expected = pending ?? cached;
  return settled === expected ? null : settled;
}
