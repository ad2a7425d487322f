import { toast } from "sonner";
import { logger } from "@/lib/logger";
import { shareNote } from "./share-note";

describe("shareNote", () => {
  beforeEach(() => {
    vi.restoreAllMocks();
    vi.spyOn(toast, "success").mockImplementation(() => 1);
    vi.spyOn(toast, "error").mockImplementation(() => 1);
    vi.spyOn(logger, "error").mockImplementation(() => {});
  });

  it("hands title and text to Web Share where the engine has it, and ignores its outcome", async () => {
    const share = vi.fn().mockRejectedValue(new DOMException("cancelled", "AbortError"));
    const writeText = vi.fn();
    shareNote("T", "B", { share, clipboard: { writeText } });
    await Promise.resolve();
    expect(share).toHaveBeenCalledWith({ title: "T", text: "B" });
    expect(writeText).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it.each([
    { name: "copies the note and says so", clipboard: { writeText: vi.fn().mockResolvedValue(undefined) }, ok: true },
    {
      name: "says what to do when copying fails",
      clipboard: { writeText: vi.fn().mockRejectedValue(new Error("denied")) },
      ok: false,
    },
    { name: "says what to do without a clipboard", clipboard: undefined, ok: false },
  ])("without Web Share: $name", async ({ clipboard, ok }) => {
    shareNote("T", "B", { clipboard });
    await vi.waitFor(() => expect(ok ? toast.success : toast.error).toHaveBeenCalledTimes(1));
    expect(ok ? toast.error : toast.success).not.toHaveBeenCalled();
    if (clipboard) expect(clipboard.writeText).toHaveBeenCalledWith("T\n\nB");
  });
});
