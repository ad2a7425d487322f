import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import { createAppRouter } from "@/router";
import { useUserStore } from "@/stores/user-store";

// The views themselves are other tests' business; stand-ins keep this one about routing.
vi.mock("@/components/pages/dashboard", async () => {
  const { Outlet } = await import("@tanstack/react-router");
  return { Dashboard: () => <Outlet /> };
});
vi.mock("@/components/pages/home-page", () => ({ HomePage: () => <p>home</p> }));
vi.mock("@/components/pages/login-page", () => ({ LoginPage: () => <p>login</p> }));
vi.mock("@/components/pages/read-along-page", () => ({ ReadAlongPage: () => <p>read along</p> }));
vi.mock("@/components/web-extension/web-extension-root", () => ({ WebExtensionRoot: () => <p>extension</p> }));
vi.mock("@/components/misc/providers/providers", () => ({
  Providers: ({ children }: { children: React.ReactNode }) => <>{children}</>,
}));

const user = { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" };

async function resolve(path: string, signedIn: boolean) {
  useUserStore.setState({ user: signedIn ? user : null });
  const router = createAppRouter(createMemoryHistory({ initialEntries: [path] }));
  render(<RouterProvider router={router} />);
  await waitFor(() => expect(router.state.status).toBe("idle"), { timeout: 5000 });
  return router;
}

afterEach(() => {
  useUserStore.setState({ user: null });
  vi.restoreAllMocks();
});

describe("route resolution", () => {
  it.each([
    // path, signed in, expected pathname, expected search
    ["/", false, "/login", { redirect: "/home" }],
    ["/", true, "/home", {}],
    ["/notes?x=1", false, "/login", { redirect: "/notes" }],
    ["/login?redirect=%2Fnotes", true, "/home", {}],
    ["/no/such/path", false, "/login", { redirect: "/home" }],
    ["/no/such/path", true, "/home", {}],
    ["/readalong/abc/", true, "/readalong/abc/", {}],
    ["/readalong/abc/7", false, "/login", { redirect: "/readalong/abc/7" }],
    ["/web_extension", false, "/web_extension", {}],
  ])("%s (signed in: %s) lands on %s", async (path, signedIn, pathname, search) => {
    const router = await resolve(path, signedIn);
    await waitFor(() => expect(router.state.location.pathname).toBe(pathname), { timeout: 5000 });
    expect(router.state.location.search).toEqual(search);
  });

  it.each([
    ["/notes?x=1", false, "Not authorized, redirecting to login"],
    ["/login", true, "User already logged in, redirect to home"],
  ])("the guard for %s (signed in: %s) logs why it redirects", async (path, signedIn, line) => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    await resolve(path, signedIn);
    expect(log).toHaveBeenCalledWith(line);
  });

  it.each([
    ["/readalong/abc/", "/_dashboard/readalong/$audioId/", { audioId: "abc" }],
    ["/readalong/abc/7", "/_dashboard/readalong/$audioId/$chapterId", { audioId: "abc", chapterId: "7" }],
  ])("shows %s as the read-along view", async (path, routeId, params) => {
    const router = await resolve(path, true);
    const match = router.state.matches.at(-1);
    expect(match?.routeId).toBe(routeId);
    expect(match?.params).toEqual(params);
    expect(await screen.findByText("read along")).toBeInTheDocument();
  });
});
