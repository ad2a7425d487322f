import type { SpaceApi } from "@usersnap/browser";
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { CHROME_EXTENSION, USERSNAP_SPACE_API_KEY } from "@/lib/env";

const UsersnapContext = createContext<SpaceApi | null>(null);

/** The loaded feedback widget, or null while it is loading, unconfigured or unreachable. */
export function useUsersnapApi(): SpaceApi | null {
  return useContext(UsersnapContext);
}

const API_KEY = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
// An explicit scheme: inside the desktop host a scheme-relative address would
// resolve against the host's own scheme.
const WIDGET_ORIGIN = "https://widget.usersnap.com";

const loads = new Map<string, Promise<SpaceApi>>();

/**
 * Loads the feedback space once per key. The widget service's own loader
 * throws from the script's error handler, an uncaught error in the page when
 * offline; this one rejects instead, so a missing widget stays quiet.
 */
export function loadFeedbackSpace(apiKey: string, doc: Document = document): Promise<SpaceApi> {
  if (!API_KEY.test(apiKey)) return Promise.reject(new Error("Feedback space key has the wrong form"));
  let load = loads.get(apiKey);
  if (!load) {
    load = new Promise<SpaceApi>((resolve, reject) => {
      const win = doc.defaultView as unknown as Record<string, unknown>;
      const callback = `usersnapCallback_${crypto.randomUUID().replace(/-/g, "")}`;
      const script = doc.createElement("script");
      win[callback] = (api: SpaceApi) => {
        delete win[callback];
        resolve(api);
      };
      script.defer = true;
      script.src = `${WIDGET_ORIGIN}/global/load/${apiKey}?onload=${callback}`;
      script.onerror = () => {
        delete win[callback];
        script.remove();
        loads.delete(apiKey);
        reject(new Error("Feedback widget could not be loaded"));
      };
      doc.head.appendChild(script);
    });
    loads.set(apiKey, load);
  }
  return load;
}

/**
 * Offers the feedback widget once it has loaded. Extension builds load no
 * outside code, so there the support button stays a mail link.
 */
export function UsersnapProvider({
  children,
  apiKey = CHROME_EXTENSION ? undefined : USERSNAP_SPACE_API_KEY,
}: {
  children: ReactNode;
  apiKey?: string;
}) {
  const [api, setApi] = useState<SpaceApi | null>(null);
  useEffect(() => {
    if (!apiKey) return;
    let cancelled = false;
    loadFeedbackSpace(apiKey)
      .then((space) => {
        if (cancelled) return;
        space.init().catch(() => {
          // The widget reports its own trouble; the menu still offers mail.
        });
        setApi(space);
      })
      .catch(() => {
        // Feedback is optional: the support button stays a mail link.
      });
    return () => {
      cancelled = true;
    };
  }, [apiKey]);
  return <UsersnapContext.Provider value={api}>{children}</UsersnapContext.Provider>;
}
