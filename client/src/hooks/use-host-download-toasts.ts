import { useEffect } from "react";
import { toast } from "sonner";

interface DownloadDetail {
  name?: unknown;
  path?: unknown;
}

/**
 * The desktop host saves the page's downloads itself and then reports where
 * each file went; the user learns the file's name and folder from a toast.
 * Outside the host these events never come.
 */
export function useHostDownloadToasts() {
  useEffect(() => {
    const finished = (e: Event) => {
      const { name, path } = ((e as CustomEvent).detail ?? {}) as DownloadDetail;
      if (typeof name !== "string") return;
      toast.success(`Saved ${name}`, { description: typeof path === "string" ? path : undefined });
    };
    const failed = (e: Event) => {
      const { name } = ((e as CustomEvent).detail ?? {}) as DownloadDetail;
      const file = typeof name === "string" && name ? name : "the file";
      toast.error(`Could not save ${file}. Check that your Downloads folder can be written to, then try again.`);
    };
    window.addEventListener("download-finished", finished);
    window.addEventListener("download-failed", failed);
    return () => {
      window.removeEventListener("download-finished", finished);
      window.removeEventListener("download-failed", failed);
    };
  }, []);
}
