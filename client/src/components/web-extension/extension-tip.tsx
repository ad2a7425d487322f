import { useAtom } from "jotai";
import { X } from "lucide-react";
import { Icons } from "@/components/ui/icons";
import { cn } from "@/lib/utils";
import { hideExtensionTipAtom } from "@/stores/hide-extension-tip-atom";

const SHORTCUTS = [
  { Icon: Icons.windowsLogo, platform: "Windows", keys: "CTRL + Shift + A" },
  { Icon: Icons.appleLogo, platform: "Mac", keys: "⌘ + Shift + A" },
] as const;

export function ExtensionTip() {
  const [hidden, setHidden] = useAtom(hideExtensionTipAtom);
  return (
    <aside
      aria-label="Tip"
      aria-hidden={hidden}
      inert={hidden}
      className={cn(
        "overflow-hidden rounded-xl border text-sm text-[#636363] transition-all duration-300",
        hidden ? "invisible max-h-0 border-0 p-0 opacity-0" : "max-h-60 p-4 opacity-100",
      )}
    >
      <div className="flex items-start justify-between">
        <Icons.lightBulb width={20} height={20} />
        <button
          type="button"
          aria-label="Close tip"
          onClick={() => setHidden(true)}
          className="rounded-full p-0.5 hover:bg-muted"
        >
          <X className="size-3.5" />
        </button>
      </div>
      <p className="mt-2 font-bold text-[#171717]">Tip</p>
      <p>You can save new URLs with</p>
      <dl className="mt-2 flex flex-col gap-1.5">
        {SHORTCUTS.map(({ Icon, platform, keys }) => (
          <div key={platform} className="flex items-center justify-between">
            <dt className="flex items-center gap-2">
              <Icon width={16} height={16} />
              {platform}
            </dt>
            <dd className="font-medium">{keys}</dd>
          </div>
        ))}
      </dl>
    </aside>
  );
}
