import { QueryClient, QueryClientProvider, type QueryObserverOptions } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { logger } from "@/lib/logger";
import { useUserStore } from "@/stores/user-store";

/** A fresh cache that never retries; `queries` adds defaults, e.g. `{ enabled: false }` to fetch nothing. */
export const newTestQueryClient = (queries: Partial<QueryObserverOptions> = {}) =>
  new QueryClient({ defaultOptions: { queries: { retry: false, ...queries }, mutations: { retry: false } } });

export function wrapperFor(client: QueryClient) {
  return ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
}

/**
 * For tests of service hooks: a signed-in user ("tok") and a fresh cache
 * without retries for each test, quiet logs, real timers again afterwards.
 */
export function useSignedInQueryClient(): () => QueryClient {
  let client: QueryClient;
  beforeEach(() => {
    client = newTestQueryClient();
    useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
    vi.spyOn(logger, "log").mockImplementation(() => {});
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    client.clear();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
  return () => client;
}
