import { logger } from "@/lib/logger";
import { isUserLoggedIn, restoreUserStore, useUserStore, validTokenGuard } from "@/stores/user-store";

const ada = { email: "ada@example.com", token: "t0k", rssUrl: "https://feed.test/ada", userId: "u1" };

beforeEach(() => {
  localStorage.clear();
  useUserStore.setState({ user: null });
  vi.spyOn(logger, "log").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("user store persistence", () => {
  it("stores the signed-in user as state/version JSON and a null user after sign-out", () => {
    useUserStore.getState().login(ada);
    expect(JSON.parse(localStorage.getItem("user-storage")!)).toEqual({ state: { user: ada }, version: 0 });
    expect(logger.log).toHaveBeenCalledWith("saving user to user store cache");
    useUserStore.getState().logout();
    expect(JSON.parse(localStorage.getItem("user-storage")!)).toEqual({ state: { user: null }, version: 0 });
    expect(logger.log).toHaveBeenCalledWith("clearing user from user store cache");
  });

  it.each([
    { name: "a well-formed record", stored: JSON.stringify({ state: { user: ada }, version: 0 }), signedIn: true },
    { name: "no key", stored: null, signedIn: false },
    { name: "text that is not JSON", stored: "{not json", signedIn: false },
    { name: "another version", stored: JSON.stringify({ state: { user: ada }, version: 1 }), signedIn: false },
    { name: "no version", stored: JSON.stringify({ state: { user: ada } }), signedIn: false },
    {
      name: "a user without userId",
      stored: JSON.stringify({ state: { user: { ...ada, userId: undefined } }, version: 0 }),
      signedIn: false,
    },
    {
      name: "a user whose id is a number",
      stored: JSON.stringify({ state: { user: { ...ada, userId: 7 } }, version: 0 }),
      signedIn: false,
    },
    { name: "a list for a user", stored: JSON.stringify({ state: { user: [ada] }, version: 0 }), signedIn: false },
    {
      name: "a user with fields of a later build, which are left behind",
      stored: JSON.stringify({ state: { user: { ...ada, plan: "yearly" } }, version: 0 }),
      signedIn: true,
    },
    {
      name: "an empty token",
      stored: JSON.stringify({ state: { user: { ...ada, token: "" } }, version: 0 }),
      signedIn: false,
    },
  ])("restores $name → signed in: $signedIn", async ({ stored, signedIn }) => {
    useUserStore.setState({ user: { ...ada, userId: "someone-else" } });
    localStorage.clear();
    if (stored !== null) localStorage.setItem("user-storage", stored);
    restoreUserStore();
    await Promise.resolve();
    expect(isUserLoggedIn()).toBe(signedIn);
    if (signedIn) expect(useUserStore.getState().user).toEqual(ada);
  });
});

describe("validTokenGuard", () => {
  it.each([undefined, null, ""])("refuses %o", (token) => {
    expect(() => validTokenGuard(token)).toThrow("User not logged in");
  });
  it("hands back a token", () => expect(validTokenGuard("abc")).toBe("abc"));
});
