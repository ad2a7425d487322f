import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { HelpButton } from "@/components/misc/help-button";
import { useUsersnapApi } from "@/providers/usersnap-provider";
import { TooltipProvider } from "@/components/ui/tooltip";
import { SUPPORT_EMAIL } from "@/lib/env";

vi.mock("@/providers/usersnap-provider", () => ({ useUsersnapApi: vi.fn(() => null) }));

const renderButton = () =>
  render(
    <TooltipProvider>
      <HelpButton />
    </TooltipProvider>,
  );

describe("HelpButton", () => {
  it("is a mail link while the feedback widget is not available", () => {
    renderButton();
    expect(screen.getByRole("link", { name: "Support" })).toHaveAttribute("href", `mailto:${SUPPORT_EMAIL}`);
  });

  it("offers contact and a bug report once the widget is loaded", async () => {
    vi.mocked(useUsersnapApi).mockReturnValue({ show: vi.fn() } as never);
    renderButton();
    await userEvent.click(screen.getByRole("button", { name: "Support" }));
    expect(await screen.findByRole("menuitem", { name: "Contact Support" })).toHaveAttribute(
      "href",
      `mailto:${SUPPORT_EMAIL}`,
    );
    expect(screen.getByRole("menuitem", { name: "Report a bug" })).toBeInTheDocument();
  });
});
