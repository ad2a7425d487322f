import { useEffect, useRef } from "react";

const TEXT_INPUT_TYPES = new Set([
  "text",
  "search",
  "email",
  "password",
  "url",
  "tel",
  "number",
  "date",
  "datetime-local",
  "month",
  "time",
  "week",
]);

/** True when typing there must not steer playback. */
function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  return false;
}

/** A focused control that answers Space itself (it would act twice otherwise). */
function activatesOnSpace(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return !!target.closest(
    'button, a[href], summary, [role="button"], [role="menuitem"], [role="checkbox"], [role="switch"], [role="tab"], [role="option"], [role="radio"]',
  );
}

export type ShortcutHandlers = Partial<
  Record<"Space" | "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown", () => void>
>;

export function shortcutKey(event: KeyboardEvent): keyof ShortcutHandlers | undefined {
  if (event.code === "Space" || event.key === " ") return "Space";
  switch (event.key) {
    case "ArrowLeft":
    case "ArrowRight":
    case "ArrowUp":
    case "ArrowDown":
      return event.key;
    default:
      return undefined;
  }
}

/**
 * Window-wide playback keys: not with a modifier held, not while typing, and
 * not when the focused control already handled the key. Default actions stay.
 */
export function usePlaybackShortcuts(handlers: ShortcutHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      if (event.defaultPrevented || isEditable(event.target)) return;
      const key = shortcutKey(event);
      if (!key) return;
      if (key === "Space" && activatesOnSpace(event.target)) return;
      latest.current[key]?.();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
