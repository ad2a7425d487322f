import { ScrollArea as ScrollAreaPrimitive } from "radix-ui";
import * as React from "react";
import { cn } from "@/lib/utils";

export interface ScrollAreaProps extends React.ComponentPropsWithoutRef<typeof ScrollAreaPrimitive.Root> {
  /** Fades the top edge, the bottom edge or both into the background. */
  blurY?: "top" | "bottom" | "both";
  viewportClassName?: string;
  viewportRef?: React.Ref<HTMLDivElement>;
}

const fade = "pointer-events-none absolute inset-x-0 z-10 h-2 from-background to-transparent";

export const ScrollArea = React.forwardRef<React.ComponentRef<typeof ScrollAreaPrimitive.Root>, ScrollAreaProps>(
  ({ className, children, blurY, viewportClassName, viewportRef, ...props }, ref) => (
    <ScrollAreaPrimitive.Root ref={ref} className={cn("relative overflow-hidden", className)} {...props}>
      {(blurY === "top" || blurY === "both") && <div className={cn(fade, "top-0 bg-gradient-to-b")} />}
      {/* A root bounded only by a max height gives the viewport no height to fill, so the
          viewport would grow with its content and the root clip it unscrollable: it takes
          the root's bound as its own. */}
      <ScrollAreaPrimitive.Viewport
        ref={viewportRef}
        className={cn("h-full max-h-[inherit] w-full rounded-[inherit]", viewportClassName)}
      >
        {children}
      </ScrollAreaPrimitive.Viewport>
      {(blurY === "bottom" || blurY === "both") && <div className={cn(fade, "bottom-0 bg-gradient-to-t")} />}
      <ScrollBar />
      <ScrollAreaPrimitive.Corner />
    </ScrollAreaPrimitive.Root>
  ),
);
ScrollArea.displayName = "ScrollArea";

export const ScrollBar = React.forwardRef<
  React.ComponentRef<typeof ScrollAreaPrimitive.ScrollAreaScrollbar>,
  React.ComponentPropsWithoutRef<typeof ScrollAreaPrimitive.ScrollAreaScrollbar>
>(({ className, orientation = "vertical", ...props }, ref) => (
  <ScrollAreaPrimitive.ScrollAreaScrollbar
    ref={ref}
    orientation={orientation}
    className={cn(
      "z-20 flex touch-none transition-colors select-none",
      orientation === "vertical" && "h-full w-2.5 border-l border-l-transparent p-[1px]",
      orientation === "horizontal" && "h-2.5 flex-col border-t border-t-transparent p-[1px]",
      className,
    )}
    {...props}
  >
    <ScrollAreaPrimitive.ScrollAreaThumb className="relative flex-1 rounded-full bg-border" />
  </ScrollAreaPrimitive.ScrollAreaScrollbar>
));
ScrollBar.displayName = "ScrollBar";
