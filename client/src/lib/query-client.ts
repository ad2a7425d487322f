import { focusManager, QueryClient, type EnsureQueryDataOptions, type QueryKey } from "@tanstack/react-query";
import { logger } from "@/lib/logger";

/** Queries retry once; the failure count n starts at 0. */
export function queryRetry(failureCount: number, error: unknown): boolean {
  const retrying = failureCount < 1;
  logger.error(`Query failed #${failureCount}${retrying ? " Retrying..." : ""}`, error);
  return retrying;
}

/** Mutations never retry; the rule only logs the failure. */
export function mutationRetry(failureCount: number, error: unknown): boolean {
  logger.error(`Mutation failed #${failureCount}`, error);
  return false;
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: queryRetry },
      mutations: { retry: mutationRetry },
    },
  });
}

/**
 * The cache on its own only notices the page becoming visible again. A desktop
 * window that regains the focus while it stayed visible (another window was in
 * front of it) must count as a return too, so stale watched queries refresh.
 */
export function listenForWindowReturn(onReturn: () => void): (() => void) | undefined {
  if (typeof window === "undefined" || !window.addEventListener) return undefined;
  const listener = () => onReturn();
  window.addEventListener("visibilitychange", listener, false);
  window.addEventListener("focus", listener, false);
  return () => {
    window.removeEventListener("visibilitychange", listener);
    window.removeEventListener("focus", listener);
  };
}

focusManager.setEventListener((handleFocus) => listenForWindowReturn(() => handleFocus()));

/** The one query cache of the client. */
export const queryClient: QueryClient = createQueryClient();

/**
 * Starts filling the cache for a view from its route, while the view's code
 * is still on its way. The view shows the progress and any failure itself
 * from the same entry, so the route does not wait for the answer.
 */
export function ensureInBackground<TData, TKey extends QueryKey>(
  client: QueryClient,
  options: EnsureQueryDataOptions<TData, Error, TData, TKey>,
): void {
  client.ensureQueryData(options).catch(() => {});
}

export const COMMIT_HASH_KEY = "commitHash";

/**
 * Compares this build's hash with the one stored by the last build that started.
 * A changed hash invalidates every cached query; the stored hash is kept current.
 */
export function runVersionCheck(
  client: QueryClient,
  inline: string | undefined,
  storage: Storage = window.localStorage,
): void {
  let stored: string | null = null;
  try {
    stored = storage.getItem(COMMIT_HASH_KEY);
  } catch (error) {
    logger.error("Failed to read localStorage commitHash", error);
  }
  const shouldPurge = !!inline && stored !== null && stored !== inline;
  logger.log("App Versions:", { inline, localStorage: stored, shouldPurge });
  if (shouldPurge) {
    logger.log("Purging query cache due to version change");
    void client.invalidateQueries({ refetchType: "all" });
  }
  if (inline && stored !== inline) {
    try {
      storage.setItem(COMMIT_HASH_KEY, inline);
    } catch (error) {
      logger.error("Failed to update localStorage commitHash", error);
    }
  }
}
