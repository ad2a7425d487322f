import { Children, type ReactNode } from "react";
import { cn } from "@/lib/utils";

/**
 * Steps side by side that slide to the current one (counted from 1). Only
 * the current step takes space in height and can take the focus.
 */
export function StepSlider({ step, children, className }: { step: number; children: ReactNode; className?: string }) {
  return (
    <div className={cn("overflow-hidden", className)}>
      <div
        className="flex items-start transition-transform duration-300"
        style={{ transform: `translateX(-${(step - 1) * 100}%)` }}
      >
        {Children.toArray(children).map((child, index) => {
          const current = index + 1 === step;
          return (
            <div
              key={index}
              inert={!current}
              aria-hidden={!current}
              className={cn("w-full shrink-0 grow-0 basis-full", !current && "max-h-0 overflow-hidden")}
            >
              {child}
            </div>
          );
        })}
      </div>
    </div>
  );
}
