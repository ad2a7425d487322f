import { Tooltip as TooltipPrimitive } from "radix-ui";
import * as React from "react";
import { cn } from "@/lib/utils";

/** Set once at the root: every tooltip opens after this hover time. */
export const TOOLTIP_DELAY_MS = 300;

export function TooltipProvider({
  delayDuration = TOOLTIP_DELAY_MS,
  ...props
}: React.ComponentProps<typeof TooltipPrimitive.Provider>) {
  return <TooltipPrimitive.Provider delayDuration={delayDuration} {...props} />;
}

export const Tooltip = TooltipPrimitive.Root;

/*
 * Workaround: Radix judges whether a pointer that left a trigger is on its way
 * to the tooltip on the pointer's next move. A pointer that jumps away in one
 * move and then rests sends none, and the tooltip stays open. For a few
 * frames after a leave, the resting position is replayed as a move so it is
 * judged where it rests; a real move ends the replay. Remove once Radix
 * judges the leave position itself.
 */
const REPLAY_FRAMES = 10;

function replayRestingPointer(e: React.PointerEvent) {
  // Pages without layout (tests) have no point to judge.
  if (e.pointerType === "touch" || typeof document.elementFromPoint !== "function") return;
  const { clientX, clientY, pointerId, pointerType } = e;
  let moved = false;
  let frames = 0;
  // The move that caused the leave arrives after it, at the same spot.
  const onRealMove = (move: PointerEvent) => {
    if (move.isTrusted && (move.clientX !== clientX || move.clientY !== clientY)) moved = true;
  };
  document.addEventListener("pointermove", onRealMove, true);
  const replay = () => {
    if (moved || ++frames > REPLAY_FRAMES) {
      document.removeEventListener("pointermove", onRealMove, true);
      return;
    }
    const under = document.elementFromPoint(clientX, clientY) ?? document.body;
    under.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX, clientY, pointerId, pointerType }));
    requestAnimationFrame(replay);
  };
  requestAnimationFrame(replay);
}

/*
 * Focus opens a tooltip only when the browser would show a focus ring: a
 * menu or dialog that hands the focus back to its trigger after a click must
 * not leave the trigger's tooltip standing until something else takes the
 * focus. Keyboard users still get it. Radix skips its own opening when the
 * focus event comes back prevented.
 */
function keepClosedUnlessFocusVisible(e: React.FocusEvent<HTMLElement>) {
  let visible = true;
  try {
    visible = e.currentTarget.matches(":focus-visible");
  } catch {
    // An engine without the selector keeps opening on every focus.
  }
  if (!visible) e.preventDefault();
}

export const TooltipTrigger = React.forwardRef<
  React.ComponentRef<typeof TooltipPrimitive.Trigger>,
  React.ComponentPropsWithoutRef<typeof TooltipPrimitive.Trigger>
>(({ onPointerLeave, onFocus, ...props }, ref) => (
  <TooltipPrimitive.Trigger
    ref={ref}
    onPointerLeave={(e) => {
      onPointerLeave?.(e);
      replayRestingPointer(e);
    }}
    onFocus={(e) => {
      onFocus?.(e);
      keepClosedUnlessFocusVisible(e);
    }}
    {...props}
  />
));
TooltipTrigger.displayName = "TooltipTrigger";

export const TooltipContent = React.forwardRef<
  React.ComponentRef<typeof TooltipPrimitive.Content>,
  React.ComponentPropsWithoutRef<typeof TooltipPrimitive.Content>
>(({ className, sideOffset = 4, ...props }, ref) => (
  <TooltipPrimitive.Portal>
    <TooltipPrimitive.Content
      ref={ref}
      sideOffset={sideOffset}
      className={cn(
        "z-50 overflow-hidden rounded-md border bg-popover px-3 py-1.5 text-sm text-popover-foreground shadow-md animate-in fade-in-0 zoom-in-95 data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=closed]:zoom-out-95 data-[side=bottom]:slide-in-from-top-2 data-[side=left]:slide-in-from-right-2 data-[side=right]:slide-in-from-left-2 data-[side=top]:slide-in-from-bottom-2",
        className,
      )}
      {...props}
    />
  </TooltipPrimitive.Portal>
));
TooltipContent.displayName = "TooltipContent";
