import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AudioLoadContext } from "@/hooks/use-audio-load";
import { TooltipProvider } from "@/components/ui/tooltip";
import { ApiException } from "@/lib/exceptions";
import type { AudioItemDTO, ProcessingQueueItemDTO, TagDTO } from "@/contract/records";
import { useUserStore } from "@/stores/user-store";
import { AudioListSection } from "./audio-list-section";
import { newTestQueryClient } from "@/test/query";

const api = vi.hoisted(() => ({ listAudioItemsReq: vi.fn(), getProcessingQueueReq: vi.fn() }));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "GET /audio/": () => api.listAudioItemsReq(),
    "GET /audio/getProcessingQueue": () => api.getProcessingQueueReq(),
  }),
);

const navigate = vi.fn();
vi.mock("@tanstack/react-router", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  useNavigate: () => navigate,
}));

vi.setConfig({ testTimeout: 20_000 });

const red: TagDTO = { label: "to-do", color: "#FF0000" };
const blue: TagDTO = { label: "to-do", color: "#0000FF" };

function item(id: string, title: string, tags: TagDTO[], chapterIds: string[] = []): AudioItemDTO {
  const children = chapterIds.map((chapter_id) => ({ chapter_id, children: [], title: chapter_id }));
  return {
    audioConversionID: id,
    title,
    tags,
    cover_img: "",
    audioConversion: { audioURL: "", chapters: children.length ? { children, num_pages: 1, pdf_title: "" } : null },
  } as unknown as AudioItemDTO;
}

type Setup = { items?: AudioItemDTO[] | Error; queue?: ProcessingQueueItemDTO[]; search?: string };

function setup({ items = [], queue = [], search = "" }: Setup) {
  const client = newTestQueryClient();
  useUserStore.setState({ user: { email: "e", token: "tok", rssUrl: "", userId: "u" } });
  if (items instanceof Error) api.listAudioItemsReq.mockRejectedValue(items);
  else api.listAudioItemsReq.mockResolvedValue({ data: items });
  api.getProcessingQueueReq.mockResolvedValue({ processingQueue: queue });
  const loadAudio = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <AudioLoadContext.Provider value={{ loadAudio }}>
        <TooltipProvider>
          <AudioListSection search={search} />
        </TooltipProvider>
      </AudioLoadContext.Provider>
    </QueryClientProvider>,
  );
  return { client, loadAudio, user: userEvent.setup() };
}

const cardTitles = () => screen.queryAllByTestId("audio-card").map((c) => c.getAttribute("aria-label"));

beforeEach(() => navigate.mockReset());

describe("AudioListSection", () => {
  it.each([
    { error: new Error("x"), header: "Failed to retrieve audio list.", second: false },
    { error: new ApiException("Request timed out", "TIMEOUT"), header: "Request timed out", second: true },
  ])("shows the error block for $header", async ({ error, header, second }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    setup({ items: error });
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByRole("heading")).toHaveTextContent(header);
    expect(within(alert).queryByText("The request timed out.") !== null).toBe(second);
    expect(within(alert).getByRole("button", { name: "Refresh" })).toBeInTheDocument();
  });

  it("keeps the cards of the last answer under the error block when a refresh fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { client } = setup({
      items: [item("a", "Alpha", [])],
      queue: [{ id: "4", status: "initializing", title: "Big PDF" }],
    });
    await waitFor(() => expect(cardTitles()).toEqual(["Alpha"]));
    const down = new ApiException("GET to /audio/ failed with unknown error: Load failed", "FETCH_ERROR");
    api.listAudioItemsReq.mockRejectedValue(down);
    api.getProcessingQueueReq.mockRejectedValue(down);
    await client.refetchQueries();

    const alert = await screen.findByRole("alert");
    expect(within(alert).getByRole("heading")).toHaveTextContent(down.message);
    expect(within(alert).getByRole("button", { name: "Refresh" })).toBeInTheDocument();
    expect(cardTitles()).toEqual(["Alpha"]);
    expect(screen.getAllByTestId("processing-card").map((c) => c.textContent)).toEqual(["Big PDFInitializing"]);
  });

  it("shows processing entries except complete and deleted, even when the library is empty", async () => {
    setup({
      queue: [
        { id: "1", status: "Error_Not_Enough_Credit", title: "Big PDF" },
        { id: "2", status: "complete" },
        { id: "3", status: "deleted" },
        { id: "4", status: "initializing" },
      ],
    });
    const cards = await screen.findAllByTestId("processing-card");
    expect(cards.map((c) => c.textContent)).toEqual(["Big PDFNot enough credit", "ProcessingInitializing"]);
    expect(screen.queryByText("No audio items found")).toBeNull();
  });

  it("says so when there is nothing at all", async () => {
    setup({});
    expect(await screen.findByText("No audio items found")).toBeInTheDocument();
  });

  it("shows an empty grid for a search that matches nothing", async () => {
    setup({ items: [item("a", "Alpha", [])], search: "zzz" });
    await screen.findByRole("button", { name: "All tags" });
    expect(cardTitles()).toEqual([]);
    expect(screen.queryByText("No audio items found")).toBeNull();
  });

  it("filters by tag from the menu; a chip's remove deselects without opening the menu", async () => {
    const { user } = setup({
      items: [item("a", "Alpha", [red]), item("b", "Beta", [blue]), item("c", "Gamma", [red, blue])],
    });
    await user.click(await screen.findByRole("button", { name: "All tags" }));
    const entries = await screen.findAllByRole("menuitem");
    expect(entries.map((e) => e.textContent)).toEqual(["to-do2", "to-do2"]);
    await user.click(entries[0]);
    expect(cardTitles()).toEqual(["Alpha", "Gamma"]);
    const filter = screen.getByRole("button", { name: "Filter: to-do" });
    expect(filter).not.toContainElement(screen.getByRole("button", { name: "Remove to-do" }));

    await user.click(screen.getByRole("button", { name: "Remove to-do" }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(cardTitles()).toEqual(["Alpha", "Beta", "Gamma"]);
  });

  it("offers 'Try creating a tag' in a library without tags", async () => {
    const { user } = setup({ items: [item("a", "Alpha", [])] });
    await user.click(await screen.findByRole("button", { name: "All tags" }));
    expect(await screen.findByText("Try creating a tag")).toBeInTheDocument();
  });

  it("plays a card and opens its first chapter; the options button only opens the menu", async () => {
    const withChapters = item("a", "Alpha", [], ["c1", "c2"]);
    const without = item("b", "Beta", []);
    const { user, loadAudio } = setup({ items: [withChapters, without] });
    const [alpha, beta] = await screen.findAllByTestId("audio-card");

    await user.click(within(alpha).getByRole("button", { name: "Options" }));
    expect(await screen.findByRole("menuitem", { name: "Rename" })).toBeInTheDocument();
    expect(loadAudio).not.toHaveBeenCalled();
    // With the menu open, a click on the card only closes the menu.
    await user.click(within(alpha).getByText("Alpha"));
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(loadAudio).not.toHaveBeenCalled();

    await user.click(within(alpha).getByText("Alpha"));
    expect(loadAudio).toHaveBeenCalledWith(withChapters);
    expect(navigate).toHaveBeenLastCalledWith({
      to: "/readalong/$audioId/$chapterId",
      params: { audioId: "a", chapterId: "c1" },
    });
    await user.click(within(beta).getByText("Beta"));
    expect(navigate).toHaveBeenLastCalledWith({
      to: "/readalong/$audioId/$chapterId",
      params: { audioId: "b", chapterId: "" },
    });
  });
});
