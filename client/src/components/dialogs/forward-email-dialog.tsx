import { useEffect, useId, useState } from "react";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { IntakeBadge } from "@/components/dialogs/intake-badge";
import { DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { INBOUND_EMAIL } from "@/lib/env";
import { trackLogUploadAudioInteraction } from "@/services/analytics-service";
import { Copy } from "lucide-react";

export const COPIED_TOOLTIP_MS = 1000;

const trackCopied = () =>
  trackLogUploadAudioInteraction({ location: "forward_email_dialog", interaction: "forward_email_copied" });

export function ForwardEmailDialog() {
  const [copied, setCopied] = useState(false);
  const fieldId = useId();

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_TOOLTIP_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    trackCopied();
    try {
      await navigator.clipboard.writeText(INBOUND_EMAIL);
      setCopied(true);
    } catch {
      // A refused clipboard shows nothing.
    }
  };

  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <IntakeBadge>
        <Icons.email className="size-6" />
      </IntakeBadge>
      <DialogTitle className="text-lg font-bold">Forward an email</DialogTitle>
      <DialogDescription>
        We'll turn emails and newsletters into audio.
        <br />
        Attachments aren't supported yet.
      </DialogDescription>
      <div className="flex w-full flex-col gap-1.5 text-left">
        <Label htmlFor={fieldId}>Email to</Label>
        <div className="flex items-center gap-2">
          <Input id={fieldId} readOnly value={INBOUND_EMAIL} onCopy={trackCopied} />
          <TooltipButton
            type="button"
            variant="outline"
            size="icon"
            className="size-9 shrink-0"
            aria-label={copied ? "Copied!" : "Copy"}
            toolTipContent={copied ? "Copied!" : "Copy"}
            open={copied ? true : undefined}
            onClick={() => void copy()}
          >
            <Copy className="size-4" aria-hidden="true" />
          </TooltipButton>
        </div>
      </div>
    </div>
  );
}
