import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Dashboard } from "@/components/pages/dashboard";
import { useUserStore } from "@/stores/user-store";
import { newTestQueryClient } from "@/test/query";
import { renderRoutes, TEST_USER } from "@/test/render-view";

describe("Dashboard", () => {
  it("frames the view and leaves for sign-in, without a redirect, once the user signs out", async () => {
    useUserStore.setState({ user: TEST_USER });
    const { router } = renderRoutes({
      frame: () => <Dashboard />,
      routes: { "/home": () => <p>home view</p>, "/login": null, "/": null },
      at: "/home",
      // The play bar's Add Note button reads the preferences and chapter details.
      queryClient: newTestQueryClient({ enabled: false }),
    });

    expect(await screen.findByText("home view")).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "Main" })).toBeInTheDocument();
    expect(screen.getByRole("contentinfo")).toHaveTextContent("Start by uploading a file");

    act(() => useUserStore.setState({ user: null }));
    await waitFor(() => expect(router.state.location.pathname).toBe("/login"));
    expect(router.state.location.search).toEqual({});
    expect(screen.queryByText("home view")).toBeNull();
  });
});
