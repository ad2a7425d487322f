import { useRouterState } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { Icons } from "@/components/ui/icons";
import { Input } from "@/components/ui/input";
import { ConvertButton } from "@/components/web-extension/convert-button";
import { useRequestUrlAudioConversionMutation } from "@/services/file-upload-service";

export const RESET_AFTER_MS = 2000;

/** The address handed over in the popup's own address, e.g. by the page the user was on. */
function useContentUrlParam(): string | null {
  const searchStr = useRouterState({ select: (state) => state.location.searchStr });
  return new URLSearchParams(searchStr).get("contentURL");
}

export function AddUrlTab() {
  const [url, setUrl] = useState("");
  const contentUrl = useContentUrlParam();
  const conversion = useRequestUrlAudioConversionMutation();
  const { status, reset } = conversion;
  // The mutation's state arrives a tick after the click; this closes the gap
  // in which a second click would send the address again.
  const sending = useRef(false);

  useEffect(() => {
    if (contentUrl !== null) setUrl(contentUrl);
  }, [contentUrl]);

  // The outcome stays on the button for a moment, then it is ready again.
  useEffect(() => {
    if (status !== "success" && status !== "error") return;
    const timer = setTimeout(() => {
      sending.current = false;
      reset();
    }, RESET_AFTER_MS);
    return () => clearTimeout(timer);
  }, [status, reset]);

  const convert = () => {
    if (sending.current || status !== "idle" || url.trim() === "") return;
    sending.current = true;
    conversion.mutate(url);
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="relative">
        <Icons.link
          width={20}
          height={20}
          className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-muted-foreground"
        />
        <Input
          type="url"
          aria-label="URL"
          value={url}
          onChange={(event) => setUrl(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") convert();
          }}
          placeholder="https://www.example.com/article"
          className="h-12 pl-10"
        />
      </div>
      <ConvertButton state={status} onClick={convert} />
    </div>
  );
}
