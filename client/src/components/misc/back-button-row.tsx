import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { cn } from "@/lib/utils";

/** A view's header row: a back button at the far left, the view's own items gathered right. */
export function BackButtonRow({ children, className }: { children?: ReactNode; className?: string }) {
  return (
    <div className={cn("flex w-full flex-wrap items-center justify-end gap-3", className)}>
      <Button asChild variant="outline" size="icon" className="mr-auto size-7 rounded-full">
        <Link to="/" aria-label="Back">
          <Icons.chevronLeft className="size-4" />
        </Link>
      </Button>
      {children}
    </div>
  );
}
