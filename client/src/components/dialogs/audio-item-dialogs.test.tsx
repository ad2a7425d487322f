import { QueryClientProvider } from "@tanstack/react-query";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { DeleteAudioDialog } from "@/components/dialogs/delete-audio-dialog";
import { DialogDropdown, DialogItem } from "@/components/dialogs/dialog-dropdown";
import { EditTagsDialog } from "@/components/dialogs/edit-tags-dialog";
import { RenameAudioDialog, TITLE_TOO_LONG_MESSAGE } from "@/components/dialogs/rename-audio-dialog";
import { ApiException } from "@/lib/exceptions";
import type { AudioItemDTO, TagDTO } from "@/contract/records";
import { useUserStore } from "@/stores/user-store";
import { newTestQueryClient } from "@/test/query";

const api = vi.hoisted(() => ({
  updateAudioItemReq: vi.fn(),
  deleteAudioItemReq: vi.fn(),
}));
vi.mock("@/services/audio-service", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...api,
}));

// Menu and dialog round trips are slow in jsdom on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const red: TagDTO = { label: "to-do", color: "#FF6900" };
const blue: TagDTO = { label: "to-do", color: "#123456" };

function item(id: string, title: string | null, tags: TagDTO[] = []): AudioItemDTO {
  return {
    audioConversionID: id,
    title,
    tags,
    cover_img: "",
    audioConversion: { chapters: { children: [], num_pages: 1, pdf_title: "" } },
  } as unknown as AudioItemDTO;
}

const first = item("a1", "First", [red]);
const second = item("b2", null, [blue]);

function setup(content: (i: AudioItemDTO) => React.ReactNode, target = first) {
  const client = newTestQueryClient();
  // Two users' cached lists: both are patched.
  client.setQueryData(["listAudioItemsReq", "tok"], { data: [first, second] });
  client.setQueryData(["listAudioItemsReq", "other"], { data: [first] });
  const user = userEvent.setup();
  render(
    <QueryClientProvider client={client}>
      <DialogDropdown trigger={<button type="button">Options</button>}>
        <DialogItem triggerChildren="Open dialog">{content(target)}</DialogItem>
      </DialogDropdown>
    </QueryClientProvider>,
  );
  const lists = () => [
    client.getQueryData<{ data: AudioItemDTO[] }>(["listAudioItemsReq", "tok"])!.data,
    client.getQueryData<{ data: AudioItemDTO[] }>(["listAudioItemsReq", "other"])!.data,
  ];
  const stale = () => client.getQueryState(["listAudioItemsReq", "tok"])!.isInvalidated;
  const open = async () => {
    await user.click(screen.getByRole("button", { name: "Options" }));
    await user.click(await screen.findByRole("menuitem", { name: "Open dialog" }));
    return screen.findByRole("dialog");
  };
  return { user, lists, stale, open };
}

const toasts: string[] = [];
beforeEach(() => {
  toasts.length = 0;
  vi.spyOn(toast, "success").mockImplementation((m) => (toasts.push(`success: ${String(m)}`), 1));
  vi.spyOn(toast, "error").mockImplementation((m) => (toasts.push(`error: ${String(m)}`), 1));
  useUserStore.setState({ user: { email: "e@x", token: "tok", rssUrl: "", userId: "u" } });
  api.updateAudioItemReq.mockReset();
  api.deleteAudioItemReq.mockReset();
});

describe("menu with dialogs", () => {
  it("keeps the menu open but hidden under the dialog, then closes it and focuses the trigger", async () => {
    api.updateAudioItemReq.mockResolvedValue({ data: first });
    const { user, open } = setup((i) => <RenameAudioDialog item={i} />);
    const dialog = await open();
    expect(screen.getByRole("menu", { hidden: true })).toHaveClass("hidden");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByRole("menu", { hidden: true })).toBeNull();
    expect(screen.getByRole("button", { name: "Options" })).toHaveFocus();
  });
});

describe("RenameAudioDialog", () => {
  it("saves with Enter, patches every cached list, then marks them stale", async () => {
    api.updateAudioItemReq.mockResolvedValue({ data: first });
    const { user, lists, stale, open } = setup((i) => <RenameAudioDialog item={i} />);
    const dialog = await open();
    expect(within(dialog).getByText("No chapters")).toBeInTheDocument();
    const field = within(dialog).getByRole("textbox", { name: "Title" });
    expect(field).toHaveValue("First");
    await user.clear(field);
    await user.type(field, "Renamed{Enter}");
    await waitFor(() => expect(toasts).toEqual(["success: Update title successful"]));
    expect(api.updateAudioItemReq).toHaveBeenCalledWith("tok", "a1", undefined, "Renamed");
    expect(lists().map((l) => l[0].title)).toEqual(["Renamed", "Renamed"]);
    expect(lists()[0][1].title).toBeNull();
    expect(stale()).toBe(true);
  });

  it.each([
    { name: "a failure of its own", error: new Error("network down"), shown: "Rename audio failed" },
    {
      name: "the service's reason",
      error: new ApiException("Titles are limited.", "CLIENT_ERROR", {
        backendErrorPayload: { error_reason: "Titles are limited.", error_type: "TITLE_TOO_LONG" },
      }),
      shown: "Titles are limited.",
    },
  ])(
    "starts an untitled item at the default title and stays open on failure, showing $name",
    async ({ error, shown }) => {
      api.updateAudioItemReq.mockRejectedValue(error);
      const { user, lists, open } = setup((i) => <RenameAudioDialog item={i} />, second);
      const dialog = await open();
      expect(within(dialog).getByRole("textbox", { name: "Title" })).toHaveValue("Untitled");
      await user.click(within(dialog).getByRole("button", { name: "Save" }));
      await waitFor(() => expect(toasts).toEqual([`error: ${shown}`]));
      expect(screen.getByRole("dialog")).toBeInTheDocument();
      expect(lists()[0][1].title).toBeNull();
    },
  );

  it.each([
    { name: "300 characters are sent", title: "t".repeat(300), sent: true },
    { name: "300 characters outside the basic plane are sent", title: "\u{1F30A}".repeat(300), sent: true },
    { name: "301 characters are refused here", title: "t".repeat(301), sent: false },
  ])("title limit: $name", async ({ title, sent }) => {
    api.updateAudioItemReq.mockResolvedValue({ data: first });
    const { user, open } = setup((i) => <RenameAudioDialog item={i} />);
    const dialog = await open();
    const field = within(dialog).getByRole("textbox", { name: "Title" });
    await user.clear(field);
    // Pasted at once: typing hundreds of characters is slow in jsdom.
    await user.click(field);
    await user.paste(title);
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    if (sent) {
      await waitFor(() => expect(api.updateAudioItemReq).toHaveBeenCalledWith("tok", "a1", undefined, title));
      expect(screen.queryByText(TITLE_TOO_LONG_MESSAGE)).toBeNull();
    } else {
      expect(within(dialog).getByText(TITLE_TOO_LONG_MESSAGE)).toBeInTheDocument();
      expect(field).toHaveAttribute("aria-invalid", "true");
      expect(api.updateAudioItemReq).not.toHaveBeenCalled();
      expect(screen.getByRole("dialog")).toBeInTheDocument();
    }
  });
});

describe("EditTagsDialog", () => {
  const libraryTags = [red, blue];

  it("validates new labels, adds tags and saves the working list", async () => {
    api.updateAudioItemReq.mockResolvedValue({ data: first });
    const { user, lists, stale, open } = setup((i) => <EditTagsDialog item={i} uniqueTags={libraryTags} />);
    const dialog = await open();
    const add = within(dialog).getByRole("button", { name: "Add new tag" });

    await user.click(add);
    expect(await within(dialog).findByText("String must contain at least 1 character(s)")).toBeInTheDocument();
    const label = within(dialog).getByPlaceholderText("Label");
    await user.click(label);
    await user.paste("x".repeat(81));
    await user.click(add);
    expect(await within(dialog).findByText("String must contain at most 80 character(s)")).toBeInTheDocument();

    // Adding an existing equal tag is a no-op; the other colour is a new tag.
    const other = within(dialog).getByRole("region", { name: "Other Tags" });
    const [addRed, addBlue] = within(other).getAllByRole("button", { name: "Add to-do" });
    await user.click(addRed);
    await user.click(addBlue);

    await user.clear(label);
    await user.type(label, "urgent");
    await user.click(within(dialog).getByRole("button", { name: "#FCB900" }));
    await user.click(add);

    const saved = within(dialog).getByRole("region", { name: "Saved Tags" });
    expect(
      within(saved)
        .getAllByText(/to-do|urgent/)
        .map((e) => e.textContent),
    ).toEqual(["to-do", "to-do", "urgent"]);
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toasts).toEqual(["success: Update Successful"]));
    const expected = [red, blue, { label: "urgent", color: "#FCB900" }];
    expect(api.updateAudioItemReq).toHaveBeenCalledWith("tok", "a1", expected, undefined);
    expect(lists().map((l) => l[0].tags)).toEqual([expected, expected]);
    expect(stale()).toBe(true);
  });

  it("offers library colours before the palette and the custom swatch from the picker", async () => {
    const { user, open } = setup((i) => <EditTagsDialog item={i} uniqueTags={libraryTags} />);
    const dialog = await open();
    const swatches = within(within(dialog).getByRole("group", { name: "Color" })).getAllByRole("button");
    expect(swatches.map((s) => s.getAttribute("aria-label"))).toEqual([
      "#FF6900",
      "#123456",
      "#ABB8C3",
      "#FCB900",
      "#7BDCB5",
      "#00D084",
      "#8ED1FC",
      "#0693E3",
      "Custom colour",
    ]);
    expect(swatches[0]).toHaveAttribute("aria-pressed", "true");
    await user.click(swatches[8]);
    expect(swatches[8]).toHaveAttribute("aria-pressed", "true");
    expect(within(dialog).getByPlaceholderText("Label")).toHaveStyle({ backgroundColor: "#000000" });
  });

  it("sends an emptied list as an empty list and shows the service's reason on failure", async () => {
    api.updateAudioItemReq.mockRejectedValue(
      new ApiException("Bad", "CLIENT_ERROR", {
        backendErrorPayload: { error_reason: "Tag rejected", error_type: "x" },
      }),
    );
    const { user, lists, open } = setup((i) => <EditTagsDialog item={i} uniqueTags={libraryTags} />);
    const dialog = await open();
    await user.click(
      within(within(dialog).getByRole("region", { name: "Saved Tags" })).getByRole("button", { name: "Remove to-do" }),
    );
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(toasts).toEqual(["error: Tag rejected"]));
    expect(api.updateAudioItemReq).toHaveBeenCalledWith("tok", "a1", [], undefined);
    expect(lists()[0][0].tags).toEqual([red]);
  });
});

describe("DeleteAudioDialog", () => {
  it("removes the item from every cached list", async () => {
    api.deleteAudioItemReq.mockResolvedValue({ data: first });
    const { user, lists, stale, open } = setup((i) => <DeleteAudioDialog item={i} />);
    const dialog = await open();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(lists().map((l) => l.map((i) => i.audioConversionID))).toEqual([["b2"], []]));
    expect(toasts).toEqual([]);
    expect(api.deleteAudioItemReq).toHaveBeenCalledWith("tok", "a1");
    expect(stale()).toBe(true);
  });

  it("shows the default failure text and keeps the item", async () => {
    api.deleteAudioItemReq.mockRejectedValue(new Error("boom"));
    const { user, lists, open } = setup((i) => <DeleteAudioDialog item={i} />);
    const dialog = await open();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toasts).toEqual(["error: Unknown error occurred"]));
    expect(lists()[0]).toHaveLength(2);
  });
});
