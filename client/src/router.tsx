import { createHashHistory, createRouter, type RouterHistory } from "@tanstack/react-router";
import { ErrorPage } from "@/components/pages/error-page";
import { CHROME_EXTENSION } from "@/lib/env";
import { routeTree } from "@/routes/routeTree.gen";

/**
 * The router over the route table; tests pass a memory history. An extension
 * popup is the file index.html, which no route matches, so there the route
 * lives in the address's fragment (index.html#/add_content?contentURL=…).
 */
export function createAppRouter(history?: RouterHistory) {
  return createRouter({
    routeTree,
    history: history ?? (CHROME_EXTENSION ? createHashHistory() : undefined),
    defaultErrorComponent: ErrorPage,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

declare module "@tanstack/react-router" {
  interface Register {
    router: AppRouter;
  }
}
