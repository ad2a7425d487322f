import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DialogCloseProvider } from "@/components/dialogs/dialog-close-context";
import { DialogTrigger } from "@/components/ui/dialog";
import type { Note } from "@/contract/records";
import { useUserStore } from "@/stores/user-store";
import { ExportNotesDialog } from "./export-notes-dialog";
import { newTestQueryClient } from "@/test/query";

const api = vi.hoisted(() => ({ details: vi.fn() }));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), { "GET /audio/a/chapter/c": api.details }),
);

vi.setConfig({ testTimeout: 20_000 });

const details = {
  chapter_detail: {
    timestamps: {
      paragraph_timestamps: [
        {
          start_ms: 0,
          end_ms: 5000,
          sentence_timestamps: [
            { start_ms: 0, end_ms: 5000, word_timestamps: [{ text: "x", start_ms: 0, end_ms: 1, page: 7 }] },
          ],
        },
      ],
    },
  },
};
const note: Note = {
  id: "n1",
  title: "Ti, tle",
  body: "@body",
  audio_conversion_id: "a",
  chapter_id: "c",
  chapter_audio_offset_ms: 1500,
  user_id: "u",
};

function setup() {
  const client = newTestQueryClient();
  render(
    <QueryClientProvider client={client}>
      <DialogCloseProvider>
        <DialogTrigger>Open export</DialogTrigger>
        <ExportNotesDialog notes={[note]} />
      </DialogCloseProvider>
    </QueryClientProvider>,
  );
  return userEvent.setup();
}

const saved: { text: Promise<string>; type: string; name: string }[] = [];
beforeEach(() => {
  saved.length = 0;
  api.details.mockReset();
  useUserStore.setState({ user: { email: "e@x", token: "tok", rssUrl: "", userId: "u" } });
  let blob: Blob | undefined;
  URL.createObjectURL = vi.fn((b: Blob) => ((blob = b), "blob:x"));
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    saved.push({ text: blob!.text(), type: blob!.type, name: this.download });
  });
});

describe("ExportNotesDialog", () => {
  it("exports the header alone before the rows are computed", async () => {
    api.details.mockReturnValue(new Promise(() => {}));
    const user = setup();
    await user.click(screen.getByRole("button", { name: "Open export" }));
    await user.click(await screen.findByRole("button", { name: "Export" }));
    expect(saved).toHaveLength(1);
    expect(await saved[0].text).toBe("Title,Body,Created At,Updated At,Timestamp,Paragraph\n");
    expect(saved[0]).toMatchObject({ type: "text/plain", name: "notes-export.txt" });
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:x");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("previews and exports the rows, follows the switches and the format, and keeps its choices", async () => {
    api.details.mockResolvedValue(details);
    const user = setup();
    await user.click(screen.getByRole("button", { name: "Open export" }));
    const preview = await screen.findByTestId("export-preview");
    await waitFor(() => expect(preview.textContent).toMatch(/^Title,Body,.*\n"Ti, tle",'@body,".*",".*",00:01,1$/));

    await user.click(screen.getByRole("button", { name: "Advanced options" }));
    for (const label of ["Include Updated at", "Include Created at", "Include Paragraph"]) {
      await user.click(screen.getByRole("switch", { name: label }));
    }
    await user.click(screen.getByRole("switch", { name: "Include Page" }));
    await waitFor(() => expect(preview.textContent).toBe('Title,Body,Timestamp,Page\n"Ti, tle",\'@body,00:01,7'));

    const txt = screen.getByRole("button", { name: "TXT" });
    await user.click(txt);
    expect(txt).toHaveAttribute("aria-pressed", "true");
    await user.click(txt);
    expect(txt).toHaveAttribute("aria-pressed", "true");
    expect(preview.textContent).toBe("Title: Ti, tle\nBody: @body\nTimestamp: 00:01\nPage: 7");

    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await user.click(screen.getByRole("button", { name: "Open export" }));
    await user.click(await screen.findByRole("button", { name: "Export" }));
    expect(await saved[0].text).toBe("Title: Ti, tle\nBody: @body\nTimestamp: 00:01\nPage: 7");
    expect(api.details).toHaveBeenCalledTimes(1);
  });
});
