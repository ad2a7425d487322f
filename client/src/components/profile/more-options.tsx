import { useState } from "react";
import { DialogCloseProvider } from "@/components/dialogs/dialog-close-context";
import { DeleteUserDialog } from "@/components/dialogs/delete-user-dialog";
import { Button } from "@/components/ui/button";
import { DialogTrigger } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { cn } from "@/lib/utils";
import { trackLogDeleteAccountClicked } from "@/services/analytics-service";

export function MoreOptions() {
  const [open, setOpen] = useState(false);
  return (
    <section className="flex flex-col items-center gap-3">
      <Button type="button" variant="ghost" aria-expanded={open} onClick={() => setOpen(!open)}>
        More options
        <Icons.chevronDown className={cn("size-4 transition-transform", open && "rotate-180")} />
      </Button>
      {open && (
        <DialogCloseProvider>
          <DialogTrigger asChild>
            <Button
              type="button"
              variant="outline"
              className="rounded-full"
              onClick={() => trackLogDeleteAccountClicked()}
            >
              Delete my account
            </Button>
          </DialogTrigger>
          <DeleteUserDialog />
        </DialogCloseProvider>
      )}
    </section>
  );
}
