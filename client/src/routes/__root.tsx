import { createRootRoute, Navigate, Outlet } from "@tanstack/react-router";
import { Providers } from "@/components/misc/providers/providers";
import { ErrorPage } from "@/components/pages/error-page";
import { Toaster } from "@/components/ui/sonner";

function Root() {
  return (
    <>
      <Toaster />
      <Providers>
        <Outlet />
      </Providers>
    </>
  );
}

export const Route = createRootRoute({
  component: Root,
  errorComponent: ErrorPage,
  notFoundComponent: () => <Navigate to="/home" replace />,
});
