import { Link } from "@tanstack/react-router";
import { useAtom } from "jotai";
import { Icons } from "@/components/ui/icons";
import { Toggle } from "@/components/ui/toggle";
import { useAudioPrefs, type FontSize } from "@/stores/audio-store";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { ToggleGroup, ToggleGroupItem } from "./toggle-group";

const SIZES: { value: FontSize; className: string; label: string }[] = [
  { value: "small", className: "text-[0.75rem]", label: "Small text" },
  { value: "medium", className: "text-[0.875rem]", label: "Medium text" },
  { value: "large", className: "text-[1rem]", label: "Large text" },
];

const isFontSize = (v: string): v is FontSize => SIZES.some((s) => s.value === v);

export function ReadAlongTopBar({ className }: { className?: string }) {
  const fontSize = useAudioPrefs((s) => s.fontSize);
  const setFontSize = useAudioPrefs((s) => s.setFontSize);
  const [sidebar, setSidebar] = useAtom(readalongSidebarStateAtom);
  return (
    <div className={`flex flex-wrap items-center justify-end gap-2 bg-[#F9FAFB] px-4 py-2 ${className ?? ""}`}>
      <Link
        to="/"
        aria-label="Back"
        className="mr-auto flex size-7 items-center justify-center rounded-full border bg-background hover:bg-accent"
      >
        <Icons.chevronLeft className="size-4" />
      </Link>
      <ToggleGroup
        aria-label="Font size"
        value={fontSize}
        // Clicking the chosen size again reports "", which keeps it.
        onValueChange={(v) => isFontSize(v) && setFontSize(v)}
      >
        {SIZES.map((s) => (
          <ToggleGroupItem
            key={s.value}
            value={s.value}
            // Named after what it shows ("Aa") as well as what it does.
            aria-label={`Aa ${s.label}`}
            className={`${s.className} data-[state=on]:bg-[#d7ab2b] data-[state=on]:text-background`}
          >
            Aa
          </ToggleGroupItem>
        ))}
      </ToggleGroup>
      <Toggle
        variant="outline"
        className="rounded-full"
        pressed={sidebar === "notes"}
        onPressedChange={(p) => setSidebar(p ? "notes" : "closed")}
      >
        <Icons.notes className="size-4" aria-hidden="true" />
        Notes
      </Toggle>
      <Toggle
        variant="outline"
        className="rounded-full"
        pressed={sidebar === "chapters"}
        onPressedChange={(p) => setSidebar(p ? "chapters" : "closed")}
      >
        <Icons.chapters className="size-4" aria-hidden="true" />
        Chapters
      </Toggle>
    </div>
  );
}
