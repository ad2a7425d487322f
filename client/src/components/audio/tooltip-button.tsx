import * as React from "react";
import { Button, type ButtonProps } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";

export interface TooltipButtonProps extends ButtonProps {
  toolTipContent: React.ReactNode;
  toolTipEnabled?: boolean;
  /** Forces the tooltip shown or hidden; left alone it follows hover and focus. */
  open?: boolean;
}

export const TooltipButton = React.forwardRef<HTMLButtonElement, TooltipButtonProps>(
  ({ toolTipContent, toolTipEnabled = true, open, ...props }, ref) => {
    const button = <Button ref={ref} {...props} />;
    if (!toolTipEnabled) return button;
    return (
      <Tooltip open={open}>
        <TooltipTrigger asChild>{button}</TooltipTrigger>
        <TooltipContent>{toolTipContent}</TooltipContent>
      </Tooltip>
    );
  },
);
TooltipButton.displayName = "TooltipButton";
