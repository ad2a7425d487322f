import { BackButtonRow } from "@/components/misc/back-button-row";
import { AudioNoteCaptureToggle } from "@/components/notes/audio-note-capture-toggle";
import { VoiceSelection } from "@/components/settings/voice-selection";
import { Separator } from "@/components/ui/separator";

export function SettingsPage() {
  return (
    <main aria-label="Settings" className="flex h-full min-h-0 flex-col gap-4 overflow-y-auto px-6 pb-6">
      <BackButtonRow />
      <div className="mx-auto flex w-full max-w-[672px] flex-col gap-4">
        <h1 className="text-2xl font-bold">Settings</h1>
        <Separator />
        <div className="flex flex-col gap-12">
          <VoiceSelection />
          <AudioNoteCaptureToggle />
        </div>
      </div>
    </main>
  );
}
