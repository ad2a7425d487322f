import type { QueryClient } from "@tanstack/react-query";
import { createRootRouteWithContext, Navigate, Outlet } from "@tanstack/react-router";
import { lazy, Suspense } from "react";
import { Providers } from "@/providers/providers";
import { ErrorPage } from "@/components/pages/error-page";

// The toast area arrives in its own chunk; toasts raised before it mounts are
// replayed when it subscribes.
const Toaster = lazy(() => import("@/components/ui/sonner").then((m) => ({ default: m.Toaster })));

function Root() {
  return (
    <>
      <Suspense fallback={null}>
        <Toaster />
      </Suspense>
      <Providers>
        <Outlet />
      </Providers>
    </>
  );
}

export interface RouterContext {
  queryClient: QueryClient;
}

export const Route = createRootRouteWithContext<RouterContext>()({
  component: Root,
  errorComponent: ErrorPage,
  notFoundComponent: () => <Navigate to="/home" replace />,
});
