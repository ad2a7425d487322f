import { Copy } from "lucide-react";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { REFERRAL_URL } from "@/lib/env";

const AVATAR_COLOURS = ["bg-cyan-400", "bg-blue-500", "bg-indigo-400"];

/** Referral offer; the copy button has no action yet. */
export function ReferAFriendDialog() {
  const { close } = useDialogClose();
  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <div className="flex -space-x-3" aria-hidden="true">
        {AVATAR_COLOURS.map((c) => (
          <span key={c} className={`size-10 rounded-full border-2 border-background ${c}`} />
        ))}
      </div>
      <DialogTitle className="font-bold">Refer a friend</DialogTitle>
      <DialogDescription>
        Give 1 month get 1 month free
        <br />
        when they subscribe.
      </DialogDescription>
      <div className="flex w-full flex-col gap-1 text-left">
        <Label htmlFor="referral-link">Share link</Label>
        <Input id="referral-link" readOnly value={REFERRAL_URL} />
      </div>
      <div className="flex w-full flex-col gap-1 text-left">
        <Label htmlFor="referral-link-copy">Share Link</Label>
        <div className="flex gap-2">
          <Input id="referral-link-copy" readOnly value={REFERRAL_URL} />
          <Button variant="outline" size="icon" aria-label="Copy">
            <Copy className="size-4" />
          </Button>
        </div>
      </div>
      <Button variant="outline" className="w-full" onClick={close}>
        Close
      </Button>
    </div>
  );
}
