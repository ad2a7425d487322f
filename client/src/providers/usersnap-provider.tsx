import type { SpaceApi } from "@usersnap/browser";
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { USERSNAP_SPACE_API_KEY } from "@/lib/env";

const UsersnapContext = createContext<SpaceApi | null>(null);

/** The loaded feedback widget, or null while it is loading, unconfigured or unreachable. */
export function useUsersnapApi(): SpaceApi | null {
  return useContext(UsersnapContext);
}

export function UsersnapProvider({ children }: { children: ReactNode }) {
  const [api, setApi] = useState<SpaceApi | null>(null);
  useEffect(() => {
    if (!USERSNAP_SPACE_API_KEY) return;
    let cancelled = false;
    // The loader is fetched on demand so it stays out of the entry script.
    import("@usersnap/browser")
      .then(({ loadSpace }) => loadSpace(USERSNAP_SPACE_API_KEY!))
      .then((space) => {
        if (cancelled) return;
        void space.init();
        setApi(space);
      })
      .catch(() => {
        // Feedback is optional: the support button stays a mail link.
      });
    return () => {
      cancelled = true;
    };
  }, []);
  return <UsersnapContext.Provider value={api}>{children}</UsersnapContext.Provider>;
}
