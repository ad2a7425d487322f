import * as React from "react";
import { Toggle } from "@/components/ui/toggle";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";

export interface TooltipToggleProps extends React.ComponentPropsWithoutRef<typeof Toggle> {
  toolTipContent: React.ReactNode;
}

export const TooltipToggle = React.forwardRef<React.ComponentRef<typeof Toggle>, TooltipToggleProps>(
  ({ toolTipContent, ...props }, ref) => (
    <Tooltip>
      <TooltipTrigger asChild>
        <Toggle ref={ref} {...props} />
      </TooltipTrigger>
      <TooltipContent>{toolTipContent}</TooltipContent>
    </Tooltip>
  ),
);
TooltipToggle.displayName = "TooltipToggle";
