import * as React from "react";
import { cn } from "@/lib/utils";

export interface InputProps extends React.InputHTMLAttributes<HTMLInputElement> {
  /** Drawn inside the field; the text is padded to clear it. */
  icon?: React.ReactNode;
  iconPosition?: "left" | "right";
}

const fieldClasses =
  "flex w-full rounded-md border border-input bg-background text-sm ring-offset-background file:border-0 file:bg-transparent file:text-sm file:font-medium placeholder:text-muted-foreground/50 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 disabled:pointer-events-none disabled:cursor-not-allowed disabled:opacity-50";

export const Input = React.forwardRef<HTMLInputElement, InputProps>(
  ({ className, type, icon, iconPosition = "left", ...props }, ref) => {
    if (!icon) {
      return <input type={type} className={cn(fieldClasses, "h-10 px-4 py-2", className)} ref={ref} {...props} />;
    }
    return (
      <div className="relative flex h-[52px] w-full items-center">
        <span
          className={cn(
            "pointer-events-none absolute flex items-center text-muted-foreground [&_svg]:size-5",
            iconPosition === "left" ? "left-4" : "right-4",
          )}
        >
          {icon}
        </span>
        <input
          type={type}
          className={cn(fieldClasses, "h-full py-2", iconPosition === "left" ? "pr-4 pl-12" : "pr-12 pl-4", className)}
          ref={ref}
          {...props}
        />
      </div>
    );
  },
);
Input.displayName = "Input";
