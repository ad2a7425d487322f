import { toast } from "sonner";
import { logger } from "@/lib/logger";

interface ShareTarget {
  share?: (data: ShareData) => Promise<void>;
  clipboard?: { writeText(text: string): Promise<void> };
}

/**
 * Hands the note to the system share sheet where the engine offers one, and
 * does not wait for its outcome. Engines without Web Share (WebKitGTK in the
 * desktop host) copy the note instead, so the button never does nothing.
 */
export function shareNote(title: string, text: string, target: ShareTarget = navigator): void {
  if (typeof target.share === "function") {
    target.share({ title, text }).catch(() => {});
    return;
  }
  const copy = target.clipboard?.writeText(`${title}\n\n${text}`) ?? Promise.reject(new Error("no clipboard"));
  copy.then(
    () => toast.success("Note copied to the clipboard"),
    (error) => {
      logger.error("Copying the note failed", error);
      toast.error(
        "Sharing is not available here and the note could not be copied. Select its text and copy it instead.",
      );
    },
  );
}
