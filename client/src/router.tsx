import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { ErrorPage } from "@/components/pages/error-page";
import { routeTree } from "@/routes/routeTree.gen";

/** The router over the route table; tests pass a memory history. */
export function createAppRouter(history?: RouterHistory) {
  return createRouter({
    routeTree,
    history,
    defaultErrorComponent: ErrorPage,
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

declare module "@tanstack/react-router" {
  interface Register {
    router: AppRouter;
  }
}
