import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { COPIED_TOOLTIP_MS, ForwardEmailDialog } from "@/components/dialogs/forward-email-dialog";
import { LinkWebDialog } from "@/components/dialogs/link-web-dialog";
import { Dialog, DialogContent } from "@/components/ui/dialog";
import { TooltipProvider } from "@/components/ui/tooltip";
import { INBOUND_EMAIL } from "@/lib/env";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { trackLogUploadAudioInteraction } from "@/services/analytics-service";
import { useUserStore } from "@/stores/user-store";

const api = vi.hoisted(() => ({ convert: vi.fn(async (_props: unknown): Promise<unknown> => undefined) }));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "POST /audio/convert-url": api.convert,
    "GET /audio/getProcessingQueue": async () => ({ processingQueue: [] }),
  }),
);
vi.mock("@/services/analytics-service", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/services/analytics-service")>()),
  trackLogUploadAudioInteraction: vi.fn(),
}));
vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

function Providers({ children }: { children: ReactNode }) {
  const client = new QueryClient();
  return (
    <QueryClientProvider client={client}>
      <TooltipProvider>
        <Dialog open>
          <DialogContent>{children}</DialogContent>
        </Dialog>
      </TooltipProvider>
    </QueryClientProvider>
  );
}

beforeEach(() => {
  useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
  vi.mocked(toast.success).mockClear();
  vi.mocked(toast.error).mockClear();
  vi.mocked(trackLogUploadAudioInteraction).mockClear();
  api.convert.mockReset();
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("link dialog", () => {
  async function submit(url: string) {
    const close = vi.fn();
    render(<LinkWebDialog close={close} />, { wrapper: Providers });
    fireEvent.change(screen.getByLabelText("URL"), { target: { value: url } });
    fireEvent.click(screen.getByRole("button", { name: "Convert to audio" }));
    return close;
  }

  it.each(["example.com", "www.example.com/page", "not a url"])(
    "refuses %s with Invalid url and sends nothing",
    async (url) => {
      await submit(url);
      expect(await screen.findByText("Invalid url")).toBeVisible();
      expect(screen.getByLabelText("URL")).toHaveAttribute("aria-invalid", "true");
      expect(api.convert).not.toHaveBeenCalled();
      expect(trackLogUploadAudioInteraction).not.toHaveBeenCalled();
    },
  );

  it("sends an absolute address, names it as typed in the toast and closes", async () => {
    api.convert.mockResolvedValueOnce({ audioConversion: { id: "c1" } });
    const close = await submit("https://example.com/a?b=1");
    await waitFor(() => expect(close).toHaveBeenCalled());
    expect(toast.success).toHaveBeenCalledWith("Added https://example.com/a?b=1 to your library");
    expect(trackLogUploadAudioInteraction).toHaveBeenCalledWith({
      location: "link_dialog",
      interaction: "link_submitted",
      url: "https://example.com/a?b=1",
    });
  });

  it.each([
    [
      new ApiException("x", "CLIENT_ERROR", {
        backendErrorPayload: { error_reason: "The page could not be fetched.", error_type: "FETCH" },
      }),
      "The page could not be fetched.",
    ],
    [new Error("boom"), "There was an error while requesting conversion"],
  ])("keeps the dialog and the address after a failure (%s)", async (error, message) => {
    api.convert.mockRejectedValueOnce(error);
    const close = await submit("https://example.com/");
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    expect(close).not.toHaveBeenCalled();
    expect(screen.getByLabelText("URL")).toHaveValue("https://example.com/");
  });

  it("still tells a refusal that arrives after the dialog was closed", async () => {
    let refuse: (error: unknown) => void = () => {};
    api.convert.mockImplementationOnce(() => new Promise((_resolve, reject) => (refuse = reject)));
    const close = vi.fn();
    const { unmount } = render(<LinkWebDialog close={close} />, { wrapper: Providers });
    fireEvent.change(screen.getByLabelText("URL"), { target: { value: "https://example.com/gone" } });
    fireEvent.click(screen.getByRole("button", { name: "Convert to audio" }));
    await waitFor(() => expect(api.convert).toHaveBeenCalled());
    unmount();
    refuse(
      new ApiException("x", "CLIENT_ERROR", {
        backendErrorPayload: { error_reason: "The page answered 404 Not Found.", error_type: "FETCH" },
      }),
    );
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("The page answered 404 Not Found."));
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("reports a paste with the pasted text", async () => {
    render(<LinkWebDialog />, { wrapper: Providers });
    fireEvent.paste(screen.getByLabelText("URL"), { clipboardData: { getData: () => "example.org" } });
    expect(trackLogUploadAudioInteraction).toHaveBeenCalledWith({
      location: "link_dialog",
      interaction: "link_pasted",
      url: "example.org",
    });
  });
});

describe("forward dialog", () => {
  it("copies the inbound address and says Copied! for a second", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    render(<ForwardEmailDialog />, { wrapper: Providers });
    expect(screen.getByLabelText("Email to")).toHaveValue(INBOUND_EMAIL);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(writeText).toHaveBeenCalledWith(INBOUND_EMAIL);
    expect(trackLogUploadAudioInteraction).toHaveBeenCalledWith({
      location: "forward_email_dialog",
      interaction: "forward_email_copied",
    });
    expect(screen.getByRole("button", { name: "Copied!" })).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(COPIED_TOOLTIP_MS));
    expect(screen.getByRole("button", { name: "Copy" })).toBeInTheDocument();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("shows no Copied! when the clipboard refuses", async () => {
    vi.stubGlobal("navigator", {
      ...navigator,
      clipboard: { writeText: vi.fn(async () => Promise.reject(new Error("no"))) },
    });
    render(<ForwardEmailDialog />, { wrapper: Providers });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.queryByRole("button", { name: "Copied!" })).toBeNull();
    vi.unstubAllGlobals();
  });
});
