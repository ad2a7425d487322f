import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  RouterProvider,
} from "@tanstack/react-router";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { logger } from "@/lib/logger";
import { useUserStore } from "@/stores/user-store";

export const newTestQueryClient = () =>
  new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });

/** Renders a view at `/view` inside a router, a fresh query cache and a toast area. */
export function renderView(view: () => ReactNode, queryClient = newTestQueryClient()) {
  const root = createRootRoute();
  const router = createRouter({
    routeTree: root.addChildren([
      createRoute({ getParentRoute: () => root, path: "/view", component: view }),
      createRoute({ getParentRoute: () => root, path: "/", component: () => <p>start view</p> }),
    ]),
    history: createMemoryHistory({ initialEntries: ["/view"] }),
  });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
      <Toaster />
    </QueryClientProvider>,
  );
  return { ...result, router, queryClient };
}

/**
 * Every test of the file starts signed in as bob@example.com (token "tok")
 * with empty local storage and a silent logger.
 */
export function useSignedInTests() {
  beforeEach(() => {
    localStorage.clear();
    useUserStore.setState({ user: { email: "bob@example.com", token: "tok", rssUrl: "", userId: "u1" } });
    vi.spyOn(logger, "log").mockImplementation(() => {});
    vi.spyOn(logger, "warn").mockImplementation(() => {});
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());
}
