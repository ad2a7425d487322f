import { act, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { describe, expect, it } from "vitest";
import { Dashboard } from "@/components/pages/dashboard";
import { userSummaryQueryKey } from "@/contract/query-keys";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { newTestQueryClient } from "@/test/query";
import { renderRoutes, TEST_USER, useSignedInTests } from "@/test/render-view";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const server = useMswServer();
const seen = recordRequests(server);
useSignedInTests();

const SUMMARY = {
  email: TEST_USER.email,
  id: TEST_USER.userId,
  metering: { is_active_subscription: true },
  onboarding: { is_complete: true },
};

function renderFrame(queryClient = newTestQueryClient()) {
  return renderRoutes({
    frame: () => <Dashboard />,
    // A view that asks the service for nothing of its own.
    routes: { "/notes": () => <p>quiet view</p>, "/login": null, "/": null },
    at: "/notes",
    queryClient,
  });
}

describe("Dashboard", () => {
  it("frames the view and leaves for sign-in, without a redirect, once the user signs out", async () => {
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

  it.each([
    { name: "keeps a known subscription state", status: 200, signedIn: true, path: "/notes" },
    { name: "signs the user out when the service refuses the token", status: 401, signedIn: false, path: "/login" },
  ])("watches the user summary on a view that reads nothing else: $name", async ({ status, signedIn, path }) => {
    server.use(
      http.get(backendUrl("/user/summary"), () =>
        status === 200
          ? HttpResponse.json(SUMMARY)
          : HttpResponse.json({ error_reason: "Please sign in again.", error_type: "UNAUTHORIZED" }, { status }),
      ),
      http.get(backendUrl("/user/preferences"), () =>
        HttpResponse.json({ voice: "AMY", audio_note_capture: "sentence" }),
      ),
    );
    const queryClient = newTestQueryClient();
    const { router } = renderFrame(queryClient);

    await waitFor(() => expect(router.state.location.pathname).toBe(path));
    await waitFor(() => expect(seen.map((r) => new URL(r.url).pathname)).toContain("/user/summary"));
    expect(seen.find((r) => r.url.endsWith("/user/summary"))?.headers.get("Authorization")).toBe(TEST_USER.token);
    expect(useUserStore.getState().user !== null).toBe(signedIn);
    if (signedIn) {
      await waitFor(() => expect(queryClient.getQueryData(userSummaryQueryKey(TEST_USER.token))).toEqual(SUMMARY));
    }
  });
});
