import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  RouterProvider,
} from "@tanstack/react-router";
import { act, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { Dashboard } from "@/components/pages/dashboard";
import { useUserStore } from "@/stores/user-store";

describe("Dashboard", () => {
  it("frames the view and leaves for sign-in, without a redirect, once the user signs out", async () => {
    useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u" } });
    const root = createRootRoute({
      component: () => (
        <TooltipProvider>
          <Dashboard />
        </TooltipProvider>
      ),
    });
    const router = createRouter({
      routeTree: root.addChildren([
        createRoute({ getParentRoute: () => root, path: "/home", component: () => <p>home view</p> }),
        createRoute({ getParentRoute: () => root, path: "/login" }),
        createRoute({ getParentRoute: () => root, path: "/" }),
      ]),
      history: createMemoryHistory({ initialEntries: ["/home"] }),
    });
    // The play bar's Add Note button reads the preferences and chapter details.
    const client = new QueryClient({ defaultOptions: { queries: { enabled: false } } });
    render(
      <QueryClientProvider client={client}>
        <RouterProvider router={router} />
      </QueryClientProvider>,
    );

    expect(await screen.findByText("home view")).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "Main" })).toBeInTheDocument();
    expect(screen.getByRole("contentinfo")).toHaveTextContent("Start by uploading a file");

    act(() => useUserStore.setState({ user: null }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/login"));
    expect(router.state.location.search).toEqual({});
    expect(screen.queryByText("home view")).toBeNull();
  });
});
