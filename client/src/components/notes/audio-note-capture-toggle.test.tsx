import { screen } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { backendUrl, useMswServer } from "@/test/msw/server";
import { renderView, useSignedInTests } from "@/test/render-view";
import { AudioNoteCaptureToggle } from "./audio-note-capture-toggle";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const server = useMswServer();
useSignedInTests();

describe("AudioNoteCaptureToggle", () => {
  it.each([
    { stored: "sentence", on: true, label: "Capture Sentence" },
    { stored: "paragraph", on: false, label: "Capture Paragraph" },
    { stored: "chapter", on: false, label: "Capture Paragraph" },
  ])("a stored $stored shows the switch as $label", async ({ stored, on, label }) => {
    server.use(
      http.get(backendUrl("/user/preferences"), () => HttpResponse.json({ voice: "AMY", audio_note_capture: stored })),
    );
    renderView(() => <AudioNoteCaptureToggle />);
    const toggle = await screen.findByRole("switch");
    expect(toggle).toHaveAttribute("aria-checked", String(on));
    expect(screen.getByText(label)).toBeInTheDocument();
    expect(screen.queryByText("Error fetching preferences.")).toBeNull();
  });
});
