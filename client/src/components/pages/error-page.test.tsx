import { render, screen } from "@testing-library/react";
import { ErrorPage } from "@/components/pages/error-page";
import { useUserStore } from "@/stores/user-store";

const mocks = vi.hoisted(() => ({ navigate: vi.fn(), dev: false }));

vi.mock("@tanstack/react-router", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@tanstack/react-router")>()),
  useNavigate: () => mocks.navigate,
}));
vi.mock("@/lib/env", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/lib/env")>();
  return {
    ...actual,
    get DEV() {
      return mocks.dev;
    },
  };
});

const user = { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" };

describe("ErrorPage", () => {
  let log: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    log = vi.spyOn(console, "log").mockImplementation(() => {});
    mocks.navigate.mockReset();
    mocks.dev = false;
    useUserStore.setState({ user: null });
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    [{ status: 404 }, "This page doesn't exist."],
    [{ status: 401 }, "You aren't authorized to see this page."],
    [{ status: 503 }, "Server error occurred."],
    [{ status: 418 }, "🫖"],
    [{ status: 500 }, "Something went wrong"],
    [{ status: "404" }, "Something went wrong"],
    [new Error("kaput"), "Something went wrong"],
    [undefined, "Something went wrong"],
  ])("shows %o as %s", (error, text) => {
    useUserStore.setState({ user });
    render(<ErrorPage error={error} />);
    expect(screen.getByRole("heading")).toHaveTextContent(text);
    expect(log).toHaveBeenCalledWith("Checking auth");
    expect(mocks.navigate).not.toHaveBeenCalled();
  });

  it("sends a signed-out user with a 401 to the sign-in page", () => {
    render(<ErrorPage error={{ status: 401 }} />);
    expect(log).toHaveBeenCalledWith("Not authorized, redirecting to login");
    expect(mocks.navigate).toHaveBeenCalledWith({ to: "/login" });
  });

  it("only logs in a development build", () => {
    mocks.dev = true;
    render(<ErrorPage error={{ status: 401 }} />);
    expect(log).toHaveBeenCalledWith("Not authorized, redirecting to login");
    expect(mocks.navigate).not.toHaveBeenCalled();
  });

  it("leaves a signed-out user with another failure where they are", () => {
    render(<ErrorPage error={{ status: 503 }} />);
    expect(mocks.navigate).not.toHaveBeenCalled();
  });
});
