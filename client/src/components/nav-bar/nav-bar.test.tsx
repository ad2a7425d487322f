import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { NavBar } from "@/components/nav-bar/nav-bar";
import { useFeatureFlagStore } from "@/stores/feature-flag-store";
import { useUserStore } from "@/stores/user-store";
import { renderRoutes, TEST_USER } from "@/test/render-view";

/** A window whose width the test sets; media queries of the form (max-width: Npx) follow it. */
class FakeWindowWidth {
  width = 1280;
  private lists = new Set<{ query: string; listeners: Set<() => void> }>();

  install() {
    window.matchMedia = (query: string) => {
      const entry = { query, listeners: new Set<() => void>() };
      this.lists.add(entry);
      const max = Number(/max-width:\s*(\d+)px/.exec(query)?.[1] ?? Infinity);
      return {
        get matches() {
          return fake.width <= max;
        },
        media: query,
        addEventListener: (_: string, l: () => void) => entry.listeners.add(l),
        removeEventListener: (_: string, l: () => void) => entry.listeners.delete(l),
      } as unknown as MediaQueryList;
    };
    const fake = this;
  }

  resize(width: number) {
    this.width = width;
    for (const { listeners } of this.lists) for (const l of listeners) l();
  }
}

const screenWidth = new FakeWindowWidth();

async function renderNav() {
  renderRoutes({ frame: () => <NavBar />, routes: { "/": null, "/home": null, "/notes": null }, at: "/home" });
  await screen.findAllByRole("link");
}

const toggle = () => screen.getByRole("button", { name: /navigation/ });
const isCollapsed = () => toggle().getAttribute("aria-expanded") === "false";

beforeEach(() => {
  screenWidth.width = 1280;
  screenWidth.install();
  useUserStore.setState({ user: TEST_USER });
});
afterEach(() => {
  useFeatureFlagStore.setState((s) => ({ flags: { ...s.flags, SHOW_FILES_TAB: false } }));
});

describe("NavBar", () => {
  it("follows the 1024 px threshold over the user's own choice", async () => {
    screenWidth.width = 1000;
    await renderNav();
    expect(isCollapsed()).toBe(true);

    act(() => screenWidth.resize(1200));
    expect(isCollapsed()).toBe(false);
    expect(screen.getByRole("link", { name: "Homepage" })).toHaveAttribute("href", "/home");

    act(() => screenWidth.resize(900));
    expect(isCollapsed()).toBe(true);
    await userEvent.click(toggle());
    expect(isCollapsed()).toBe(false);

    act(() => screenWidth.resize(1100));
    act(() => screenWidth.resize(800));
    expect(isCollapsed()).toBe(true);
  });

  it.each([
    [false, ["Homepage", "Notes"]],
    [true, ["Homepage", "Files", "Notes"]],
  ])("Files link shown only with its flag (%s)", async (flag, labels) => {
    useFeatureFlagStore.setState((s) => ({ flags: { ...s.flags, SHOW_FILES_TAB: flag } }));
    await renderNav();
    const names = screen
      .getAllByRole("link")
      .map((l) => l.textContent)
      .filter((t) => t);
    expect(names).toEqual(labels);
    if (flag) expect(screen.getByRole("link", { name: "Files" })).toHaveAttribute("href", "/");
    expect(screen.getAllByAltText("Sonvera logo")).toHaveLength(1);
  });

  it("shows nothing without a token", async () => {
    useUserStore.setState({ user: null });
    renderRoutes({
      frame: () => (
        <>
          <p>frame</p>
          <NavBar />
        </>
      ),
      routes: { "/": null },
      at: "/",
    });
    await screen.findByText("frame");
    expect(screen.queryByRole("navigation")).toBeNull();
  });
});
