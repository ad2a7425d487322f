import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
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
import { TooltipProvider } from "@/components/ui/tooltip";
import { logger } from "@/lib/logger";
import { useUserStore } from "@/stores/user-store";
import { newTestQueryClient } from "@/test/query";

export interface RenderRoutesOptions {
  /** The paths the router knows, each with its view; null leaves the page empty. */
  routes: Record<string, (() => ReactNode) | null>;
  /** Where the history starts; the last entry is the current page. */
  at: string | string[];
  /** The root route's component, for frames that hold an outlet or stand beside the pages. */
  frame?: () => ReactNode;
  queryClient?: QueryClient;
  /** Contexts to put around the router (the audio loader, for one). */
  wrap?: (children: ReactNode) => ReactNode;
  /** Renders the toast area too; leave it out where a test replaces the toast module. */
  toaster?: boolean;
}

/** Renders a router over memory history inside a query cache and the tooltip provider, as the app does. */
export function renderRoutes({
  routes,
  at,
  frame,
  queryClient = newTestQueryClient(),
  wrap = (children) => children,
  toaster = false,
}: RenderRoutesOptions) {
  const root = createRootRoute(frame ? { component: frame } : {});
  const router = createRouter({
    routeTree: root.addChildren(
      Object.entries(routes).map(([path, view]) =>
        createRoute({ getParentRoute: () => root, path, ...(view ? { component: view } : {}) }),
      ),
    ),
    history: createMemoryHistory({ initialEntries: typeof at === "string" ? [at] : at }),
  });
  const result = render(
    <QueryClientProvider client={queryClient}>
      <TooltipProvider>
        {wrap(<RouterProvider router={router} />)}
        {toaster && <Toaster />}
      </TooltipProvider>
    </QueryClientProvider>,
  );
  return { ...result, router, queryClient };
}

/** Renders a view at `/view` (with a start page at `/`), a fresh query cache and a toast area. */
export function renderView(view: () => ReactNode, queryClient = newTestQueryClient()) {
  return renderRoutes({
    routes: { "/view": view, "/": () => <p>start view</p> },
    at: "/view",
    queryClient,
    toaster: true,
  });
}

/** The signed-in user of the tests. */
export const TEST_USER = { email: "bob@example.com", token: "tok", rssUrl: "", userId: "u1" };

/**
 * Every test of the file starts signed in as TEST_USER with empty local
 * storage and a silent logger.
 */
export function useSignedInTests() {
  beforeEach(() => {
    localStorage.clear();
    useUserStore.setState({ user: TEST_USER });
    vi.spyOn(logger, "log").mockImplementation(() => {});
    vi.spyOn(logger, "warn").mockImplementation(() => {});
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());
}
