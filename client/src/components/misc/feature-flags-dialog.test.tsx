import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { FeatureFlagsDialog } from "@/components/misc/feature-flags-dialog";
import { Dialog } from "@/components/ui/dialog";
import { envFlags, useFeatureFlagStore } from "@/stores/feature-flag-store";

function renderDialog() {
  return render(
    <Dialog open>
      <FeatureFlagsDialog />
    </Dialog>,
  );
}

// jsdom has no layout; the scroll area only needs the observer to exist.
class NoopResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

describe("FeatureFlagsDialog", () => {
  beforeEach(() => {
    vi.stubGlobal("ResizeObserver", NoopResizeObserver);
    useFeatureFlagStore.setState({ flags: { ...envFlags } });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("lists one switch per flag in catalogue order", () => {
    renderDialog();
    expect(screen.getByRole("heading", { name: "Feature Flags 🚩" })).toBeInTheDocument();
    const names = screen.getAllByRole("switch").map((s) => s.getAttribute("aria-labelledby"));
    expect(names).toEqual(Object.keys(envFlags).map((flag) => `feature-flag-${flag}`));
  });

  it("shows a flag's tags as chips in its colour, in order", () => {
    renderDialog();
    const card = screen.getByText("SHOW_RESIZABLE_HOME_PAGE").parentElement!;
    const chips = within(card).getAllByText(/^#/);
    expect(chips.map((c) => c.textContent)).toEqual(["#In Staging", "#Ready For Review"]);
    expect(chips[0]).toHaveStyle({ backgroundColor: "rgb(187, 247, 208)" });
  });

  it("switching a flag updates the store at once", async () => {
    renderDialog();
    const before = useFeatureFlagStore.getState().flags.SHOW_SHUFFLE;
    const toggle = screen
      .getAllByRole("switch")
      .find((s) => s.getAttribute("aria-labelledby") === "feature-flag-SHOW_SHUFFLE")!;
    await userEvent.click(toggle);
    expect(useFeatureFlagStore.getState().flags.SHOW_SHUFFLE).toBe(!before);
    expect(toggle).toHaveAttribute("aria-checked", String(!before));
  });

  it("Show Toast raises the test toast", async () => {
    const info = vi.spyOn(toast, "info");
    renderDialog();
    await userEvent.click(screen.getByRole("button", { name: "Show Toast" }));
    expect(info).toHaveBeenCalledWith("I'm a toast!");
  });
});
