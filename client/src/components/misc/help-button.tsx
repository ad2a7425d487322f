import { CircleHelp } from "lucide-react";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { useUsersnapApi } from "@/providers/usersnap-provider";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { SUPPORT_EMAIL, USERSNAP_PROJECT_API_KEY } from "@/lib/env";
import { logger } from "@/lib/logger";

const supportMailto = `mailto:${SUPPORT_EMAIL}`;
const iconClass = "size-[30px]";

/** Support: a mail link, or a menu with a bug report once the feedback widget is loaded. */
export function HelpButton() {
  const usersnap = useUsersnapApi();

  if (!usersnap) {
    return (
      <TooltipButton asChild variant="ghost" size="icon" className="rounded-full" toolTipContent="Support">
        <a href={supportMailto} aria-label="Support">
          <CircleHelp className={iconClass} />
        </a>
      </TooltipButton>
    );
  }

  const reportBug = () => {
    if (!USERSNAP_PROJECT_API_KEY) return;
    usersnap
      .show(USERSNAP_PROJECT_API_KEY)
      .then((widget) => widget.open({}))
      .catch((error: unknown) => logger.error("Failed to open the bug report form", error));
  };

  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <TooltipButton
          variant="ghost"
          size="icon"
          className="rounded-full"
          toolTipContent="Support"
          aria-label="Support"
        >
          <CircleHelp className={iconClass} />
        </TooltipButton>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem asChild>
          <a href={supportMailto}>Contact Support</a>
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={reportBug}>Report a bug</DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
