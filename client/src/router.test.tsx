import { QueryClient } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { createAppRouter } from "@/router";
import { audioItemQueryOptions, listAudioQueryOptions, processingQueueQueryOptions } from "@/services/audio-service";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { newTestQueryClient } from "@/test/query";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

// The views themselves are other tests' business; stand-ins keep this one about routing.
vi.mock("@/components/pages/dashboard", async () => {
  const { Outlet } = await import("@tanstack/react-router");
  return { Dashboard: () => <Outlet /> };
});
vi.mock("@/components/pages/home-page", () => ({ HomePage: () => <p>home</p> }));
vi.mock("@/components/pages/login-page", () => ({ LoginPage: () => <p>login</p> }));
vi.mock("@/components/pages/read-along-page", () => ({ ReadAlongPage: () => <p>read along</p> }));
vi.mock("@/components/web-extension/web-extension-root", () => ({ WebExtensionRoot: () => <p>extension</p> }));
vi.mock("@/providers/providers", () => ({
  Providers: ({ children }: { children: React.ReactNode }) => <>{children}</>,
}));

const user = { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" };
const item = { audioConversionID: "abc", audioConversion: { chapters: null } };

// What the route loaders ask for, answered as the service would.
const server = useMswServer(
  http.get(backendUrl("/audio/"), () => HttpResponse.json({ data: [item] })),
  http.get(backendUrl("/audio/getProcessingQueue"), () => HttpResponse.json({ processingQueue: [] })),
  http.get(backendUrl("/audio/:id"), () => HttpResponse.json({ data: item })),
);
const seen = recordRequests(server);

let queryClient: QueryClient;
beforeEach(() => {
  queryClient = newTestQueryClient();
});

async function resolve(path: string, signedIn: boolean) {
  useUserStore.setState({ user: signedIn ? user : null });
  const router = createAppRouter(createMemoryHistory({ initialEntries: [path] }), queryClient);
  render(<RouterProvider router={router} />);
  await waitFor(() => expect(router.state.status).toBe("idle"), { timeout: 5000 });
  return router;
}

afterEach(() => {
  useUserStore.setState({ user: null });
  useAudioStore.setState({ audioItem: undefined, chapter: undefined });
  queryClient.clear();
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

describe("route loaders", () => {
  const cached = (options: { queryKey: readonly unknown[] }) => queryClient.getQueryData(options.queryKey);

  it("the library fills the entries its view reads", async () => {
    await resolve("/home", true);
    await waitFor(() => expect(cached(listAudioQueryOptions("tok"))).toEqual({ data: [item] }));
    await waitFor(() => expect(cached(processingQueueQueryOptions("tok"))).toEqual({ processingQueue: [] }));
  });

  it("a read-along address with nothing loaded fetches its item for the view to restore", async () => {
    await resolve("/readalong/abc/7", true);
    await waitFor(() => expect(cached(audioItemQueryOptions("tok", "abc"))).toEqual(item));
  });

  it("a read-along address of the item already playing fetches nothing more", async () => {
    useAudioStore.setState({ audioItem: item as never, chapter: undefined });
    await resolve("/readalong/abc/", true);
    expect(seen.map((r) => new URL(r.url).pathname)).toEqual([]);
  });

  it("a signed-out visit fetches nothing", async () => {
    await resolve("/home", false);
    expect(seen).toEqual([]);
  });
});
