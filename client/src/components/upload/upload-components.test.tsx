import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FileUploadScrollable } from "@/components/upload/file-upload-scrollable";
import { UploadDropzone } from "@/components/upload/upload-dropzone";
import { TooltipProvider } from "@/components/ui/tooltip";
import { UNACCEPTED_FILES_MESSAGE, leftOutMessage } from "@/hooks/use-upload-dropzone";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { trackLogUploadAudioInteraction } from "@/services/analytics-service";
import { useFileUploadStore } from "@/stores/file-upload-store";
import { useUserStore } from "@/stores/user-store";
import { StorageXhr, storageXhr } from "@/test/storage-xhr";

const api = vi.hoisted(() => ({
  refusal: undefined as unknown,
  uploadUrl: vi.fn(async (_props: unknown): Promise<unknown> => ({
    signed_upload_url: "http://s.test/up",
    fields: {},
  })),
}));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "POST /pdf/get-upload-url": async (props) => {
      if (api.refusal) throw api.refusal;
      return api.uploadUrl(props);
    },
    "POST /audio/convert-url": async () => ({ audioConversion: { id: "c" } }),
    "GET /audio/getProcessingQueue": async () => ({ processingQueue: [] }),
  }),
);
vi.mock("@/services/analytics-service", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/services/analytics-service")>()),
  trackLogUploadAudioInteraction: vi.fn(),
}));
vi.mock("sonner", () => ({
  toast: { loading: vi.fn(() => "loading-id"), success: vi.fn(), error: vi.fn(), dismiss: vi.fn() },
}));

function Providers({ children }: { children: ReactNode }) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return (
    <QueryClientProvider client={client}>
      <TooltipProvider>{children}</TooltipProvider>
    </QueryClientProvider>
  );
}

const pdf = (name: string, bytes = "%PDF") => new File([bytes], name, { type: "application/pdf", lastModified: 7 });

function pick(files: File[]) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  return act(async () => {
    fireEvent.change(input, { target: { files } });
  });
}

beforeEach(() => {
  useUserStore.setState({ user: { email: "a@b.c", token: "tok", rssUrl: "", userId: "u1" } });
  useFileUploadStore.setState({ uploads: [] });
  vi.stubGlobal("XMLHttpRequest", StorageXhr);
  storageXhr.reset();
  api.refusal = undefined;
  vi.mocked(toast.success).mockClear();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.loading).mockClear();
  vi.mocked(toast.dismiss).mockClear();
  vi.mocked(trackLogUploadAudioInteraction).mockClear();
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("drop zone", () => {
  it("picks several files: event with their details, loading toast, one success toast counting them", async () => {
    render(<UploadDropzone location="nav_side_bar_dropzone" showInProgressToast />, { wrapper: Providers });
    const files = [pdf("a.pdf"), pdf("b.pdf")];
    await pick(files);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Added 2 files to your library"));
    expect(toast.loading).toHaveBeenCalledWith("Uploading 2 files");
    expect(toast.dismiss).toHaveBeenCalledWith("loading-id");
    expect(trackLogUploadAudioInteraction).toHaveBeenCalledWith({
      location: "nav_side_bar_dropzone",
      interaction: "file_dropzone",
      files: files.map((f) => ({ lastModified: 7, name: f.name, size: 4, type: "application/pdf" })),
    });
    expect(useFileUploadStore.getState().uploads.map((j) => j.status)).toEqual(["done", "done"]);
  });

  it.each([
    [
      "the service's reason for a service refusal",
      () => {
        api.refusal = new ApiException("x", "CLIENT_ERROR", {
          backendErrorPayload: { error_reason: "The upload limit is 512 MB.", error_type: "TOO_LARGE" },
        });
      },
      "The upload limit is 512 MB.",
    ],
    [
      "the default text for a storage failure",
      () => storageXhr.failing.add("a.pdf"),
      "There was an error uploading your file",
    ],
  ])("shows %s", async (_case, arrange, message) => {
    arrange();
    render(<UploadDropzone location="upload_file_dialog" />, { wrapper: Providers });
    await pick([pdf("a.pdf")]);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    expect(toast.loading).not.toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalled();
  });

  it("opens the picker from the keyboard, filtered to the accepted kinds", async () => {
    render(<UploadDropzone location="upload_file_dialog" />, { wrapper: Providers });
    const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    expect(input.multiple).toBe(true);
    expect(input.accept).toContain(".pptx");
    expect(input.accept).toContain("application/rtf");
    const click = vi.spyOn(input, "click");
    screen.getByRole("button", { name: /Upload file/ }).focus();
    await userEvent.keyboard("{Enter}");
    expect(click).toHaveBeenCalled();
  });

  it("runs nothing for files of no accepted kind and says which kinds are", async () => {
    render(<UploadDropzone location="upload_file_dialog" />, { wrapper: Providers });
    await pick([new File(["x"], "essay.odt", { type: "application/vnd.oasis.opendocument.text" })]);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(UNACCEPTED_FILES_MESSAGE));
    expect(useFileUploadStore.getState().uploads).toEqual([]);
  });

  it("uploads the accepted files of a mixed pick and names the others", async () => {
    render(<UploadDropzone location="upload_file_dialog" />, { wrapper: Providers });
    const odt = new File(["x"], "essay.odt", { type: "application/vnd.oasis.opendocument.text" });
    const ps = new File(["%!"], "poster.ps", { type: "application/postscript" });
    await pick([pdf("a.pdf"), odt, ps]);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith("Added 1 file to your library"));
    expect(toast.error).toHaveBeenCalledWith(leftOutMessage([odt, ps]));
    expect(leftOutMessage([odt, ps])).toMatch(/^Not added: essay\.odt, poster\.ps\. Only PDF/);
    expect(useFileUploadStore.getState().uploads.map((j) => j.file.name)).toEqual(["a.pdf"]);
  });
});

describe("job list", () => {
  it("shows each job's size and state; Try again adds a new typeless job and keeps the failed row", async () => {
    const failed = pdf("paper.pdf", "y".repeat(1536));
    useFileUploadStore.setState({
      uploads: [
        { file: failed, progress: 0, status: "error" },
        { file: pdf("next.pdf", "z".repeat(1024)), progress: 42, status: "uploadToS3" },
      ],
    });
    render(<FileUploadScrollable location="web_extension" />, { wrapper: Providers });
    const rows = () => within(screen.getByRole("list", { name: "Uploads" })).getAllByRole("listitem");
    expect(rows()[0]).toHaveTextContent("Upload error");
    expect(rows()[1]).toHaveTextContent("1024.00 B - 42% uploaded");

    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(rows()).toHaveLength(3));
    await waitFor(() => expect(rows()[2]).toHaveTextContent("1.50 KB - Upload Complete"));
    const jobs = useFileUploadStore.getState().uploads;
    expect(jobs[0]).toEqual({ file: failed, progress: 0, status: "error" });
    expect(jobs[2].file).not.toBe(failed);
    expect(jobs[2].file.type).toBe("");
    expect(jobs[2].file.name).toBe("paper.pdf");
    expect(trackLogUploadAudioInteraction).toHaveBeenCalledWith(
      expect.objectContaining({ location: "web_extension", interaction: "file_dropzone" }),
    );
  });
});
