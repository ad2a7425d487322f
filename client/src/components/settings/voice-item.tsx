import { Avatar, AvatarImage } from "@/components/ui/avatar";
import { Icons } from "@/components/ui/icons";
import { RadioGroupItem } from "@/components/ui/radio-group";
import { cn } from "@/lib/utils";
import { useSampleWaveform } from "./use-sample-waveform";
import type { VoiceOption } from "./voices";

export function VoiceItem({ voice, selected }: { voice: VoiceOption; selected: boolean }) {
  const { containerRef, playing, toggle } = useSampleWaveform(voice.sample);
  const id = `voice-${voice.value}`;

  return (
    <div
      className={cn(
        "flex items-center gap-3 rounded-full border border-transparent py-2 pr-2 pl-4",
        selected && "border-primary",
      )}
    >
      <RadioGroupItem value={voice.value} id={id} />
      <label htmlFor={id} className="flex cursor-pointer items-center gap-3">
        <Avatar className="size-10">
          <AvatarImage src={voice.portrait} alt="" />
        </Avatar>
        <span className="flex flex-col gap-1">
          <span className="text-lg font-medium">{voice.name}</span>
          <div ref={containerRef} className="h-5 w-[180px]" />
        </span>
      </label>
      <button
        type="button"
        aria-label={`Play ${voice.name}`}
        aria-pressed={playing}
        onClick={toggle}
        className={cn(
          "flex size-10 shrink-0 items-center justify-center rounded-full border border-primary",
          playing ? "bg-primary text-white" : "bg-background text-primary",
        )}
      >
        {playing ? <Icons.pause className="size-5" /> : <Icons.play className="size-5" />}
      </button>
    </div>
  );
}
