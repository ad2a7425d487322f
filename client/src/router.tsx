import type { QueryClient } from "@tanstack/react-query";
import { createHashHistory, createRouter, type RouterHistory } from "@tanstack/react-router";
import { ErrorPage } from "@/components/pages/error-page";
import { CHROME_EXTENSION } from "@/lib/env";
import { queryClient as appQueryClient } from "@/lib/query-client";
import { routeTree } from "@/routes/routeTree.gen";

/**
 * The router over the route table, its loaders filling the same query cache
 * the views read; tests pass a memory history and a cache of their own. An
 * extension popup is the file index.html, which no route matches, so there the
 * route lives in the address's fragment (index.html#/add_content?contentURL=…).
 */
export function createAppRouter(history?: RouterHistory, queryClient: QueryClient = appQueryClient) {
  return createRouter({
    routeTree,
    history: history ?? (CHROME_EXTENSION ? createHashHistory() : undefined),
    context: { queryClient },
    defaultErrorComponent: ErrorPage,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

declare module "@tanstack/react-router" {
  interface Register {
    router: AppRouter;
  }
}
