import { logger } from "@/lib/logger";

type RoutePrefetch = typeof import("@/hooks/route-prefetch");

/**
 * Runs a route's prefetch once its module has arrived, without holding up the
 * route: the loaders stay small in the entry script, and the view fetches
 * whatever a failed prefetch left out.
 */
export function prefetch(run: (loaders: RoutePrefetch) => void): void {
  import("@/hooks/route-prefetch").then(run).catch((error: unknown) => logger.warn("Prefetch failed", error));
}
