import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { LoginPage } from "@/components/pages/login-page";
import { safeRedirectPath } from "@/hooks/login-logout-hook";
import { logger } from "@/lib/logger";
import { identifyLogUser } from "@/services/analytics-service";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { renderRoutes } from "@/test/render-view";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));
vi.mock("@/services/analytics-service", () => ({ identifyLogUser: vi.fn() }));

const server = useMswServer();
const seen = recordRequests(server);

const loginAnswer = {
  Authorization: "secret-token",
  _id: "u42",
  email: "ada@example.com",
  podcastURL: "https://feed.test/u42",
  remainingCredits: 3,
  spotifyURL: "",
  status: "active",
};

function renderLogin(initialPath: string) {
  const page = (path: string) => () => <p>at {path}</p>;
  const { router } = renderRoutes({
    routes: { "/login": LoginPage, "/": page("/"), "/notes": page("/notes") },
    at: initialPath,
  });
  return router;
}

beforeEach(() => {
  localStorage.clear();
  useUserStore.setState({ user: null });
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "warn").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

async function fillAndSubmit(email: string, password: string) {
  const user = userEvent.setup();
  const emailField = await screen.findByPlaceholderText("Email");
  if (email) {
    await user.click(emailField);
    await user.paste(email);
  }
  if (password) await user.type(screen.getByPlaceholderText("Password"), password);
  await user.click(screen.getByRole("button", { name: "Continue with email" }));
}

describe("LoginForm validation", () => {
  it.each([
    { email: "", password: "pw", message: "String must contain at least 1 character(s)" },
    { email: "a".repeat(81), password: "pw", message: "String must contain at most 80 character(s)" },
  ])("shows “$message” and sends nothing", async ({ email, password, message }) => {
    renderLogin("/login");
    await fillAndSubmit(email, password);
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(seen).toHaveLength(0);
  });
});

describe("LoginForm sign-in", () => {
  it.each([
    { redirect: "/notes", lands: "/notes" },
    { redirect: undefined, lands: "/" },
    { redirect: "//evil.example/notes", lands: "/" },
    { redirect: "javascript:alert(1)", lands: "/" },
  ])("redirect $redirect lands on $lands", async ({ redirect, lands }) => {
    server.use(http.post(backendUrl("/user/login"), () => HttpResponse.json(loginAnswer)));
    const query = redirect === undefined ? "" : `?redirect=${encodeURIComponent(redirect)}`;
    const router = renderLogin(`/login${query}`);
    await fillAndSubmit("ada@example.com", "pw");
    await waitFor(() => expect(router.state.location.pathname).toBe(lands));
    expect(useUserStore.getState().user).toEqual({
      email: "ada@example.com",
      token: "secret-token",
      rssUrl: "https://feed.test/u42",
      userId: "u42",
    });
    expect(identifyLogUser).toHaveBeenCalledWith("u42", "ada@example.com");
    expect(logger.log).toHaveBeenCalledWith(`Login successful, navigating to ${lands}`);
    expect(await seen[0].json()).toEqual({ email: "ada@example.com", password: "pw" });
  });

  it("shows the fixed failure text, not the service's reason", async () => {
    server.use(
      http.post(backendUrl("/user/login"), () =>
        HttpResponse.json({ error_reason: "Wrong password", error_type: "auth" }, { status: 400 }),
      ),
    );
    renderLogin("/login");
    await fillAndSubmit("ada@example.com", "bad");
    expect(await screen.findByText("Login failed, please try again.")).toBeInTheDocument();
    expect(screen.queryByText("Wrong password")).not.toBeInTheDocument();
    expect(logger.warn).toHaveBeenCalledWith("Login request failed", expect.anything());
    expect(useUserStore.getState().user).toBeNull();
  });

  it("never logs the token", async () => {
    server.use(http.post(backendUrl("/user/login"), () => HttpResponse.json(loginAnswer)));
    renderLogin("/login");
    await fillAndSubmit("ada@example.com", "pw");
    await waitFor(() => expect(useUserStore.getState().user).not.toBeNull());
    const logged = JSON.stringify(vi.mocked(logger.log).mock.calls);
    expect(logged).not.toContain("secret-token");
  });
});

describe("safeRedirectPath", () => {
  it.each([
    ["/notes", "/notes"],
    ["/readalong/a1/c2?x=1#y", "/readalong/a1/c2?x=1#y"],
    [undefined, "/"],
    [42, "/"],
    ["", "/"],
    ["notes", "/"],
    ["//evil.example", "/"],
    ["https://evil.example/", "/"],
    ["javascript:alert(1)", "/"],
    ["/\\evil.example", "/"],
    ["\\\\evil.example", "/"],
    ["/\t/evil.example", "/"],
    ["/\n/evil.example", "/"],
  ])("%o → %o", (input, expected) => {
    expect(safeRedirectPath(input)).toBe(expected);
  });
});
