import { act, renderHook, waitFor } from "@testing-library/react";
import { getDefaultStore } from "jotai";
import { toast } from "sonner";
import { makeAudioItem, makeChapter } from "@/test/audio-fixtures";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { trackLogNotePadInteraction } from "@/services/analytics-service";
import type { AudioItemDTO, ChapterDetailsDTO } from "@/contract/records";
import { chapterDetailsQueryKey, userPreferencesQueryKey } from "@/contract/query-keys";
import { useAudioStore } from "@/stores/audio-store";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { useUserStore } from "@/stores/user-store";
import { useAddAudioNote } from "./use-add-audio-note";
import { newTestQueryClient, wrapperFor } from "@/test/query";

const position = vi.hoisted(() => ({ sec: 0 }));
vi.mock("@/lib/audio-player", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  audioPlayer: { getPosition: () => position.sec },
}));
vi.mock("@/services/analytics-service", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  trackLogNotePadInteraction: vi.fn(),
}));
const api = vi.hoisted(() => ({ upsert: vi.fn(), details: vi.fn() }));
vi.mock("@/services/api/request", async (importOriginal) =>
  (await import("@/test/transport")).fakeTransport(await importOriginal(), {
    "POST /notes/upsert-many": api.upsert,
    "GET /audio/item-1/chapter/c1": api.details,
  }),
);

// [0,100): "One two." [0,40) "Three four." [40,100); pause; [200,300): "Five."
const words = (texts: string[], start: number, end: number) => ({
  start_ms: start,
  end_ms: end,
  word_timestamps: texts.map((text, i) => ({ text, start_ms: start + i, end_ms: start + i + 1, page: 1 })),
});
const details = {
  images: [],
  timestamps: {
    paragraph_timestamps: [
      {
        start_ms: 0,
        end_ms: 100,
        sentence_timestamps: [words(["One", "two."], 0, 40), words(["Three", "four."], 40, 100)],
      },
      { start_ms: 200, end_ms: 300, sentence_timestamps: [words(["Five."], 200, 300)] },
    ],
  },
} as unknown as ChapterDetailsDTO;

const chapter = makeChapter("c1");
const item = (over: Partial<AudioItemDTO> = {}) => makeAudioItem([chapter], over);

interface Setup {
  capture?: string;
  detailsLoaded?: boolean;
  /** null: nothing playing. */
  audioItem?: AudioItemDTO | null;
  userId?: string;
}

function setup({ capture = "sentence", detailsLoaded = true, audioItem = item(), userId = "u1" }: Setup = {}) {
  const client = newTestQueryClient();
  client.setQueryData(userPreferencesQueryKey("tok"), { voice: "AMY", audio_note_capture: capture });
  if (detailsLoaded) client.setQueryData(chapterDetailsQueryKey("tok", "item-1", "c1"), details);
  useUserStore.setState({ user: { email: "e@x", token: "tok", rssUrl: "", userId } });
  useAudioStore.getState().setAudioItem(audioItem ?? undefined);
  const wrapper = wrapperFor(client);
  return renderHook(() => useAddAudioNote(), { wrapper }).result;
}

const sent = () => api.upsert.mock.calls.map(([props]) => (props.payload as { notes: unknown[] }).notes);
const toasts: string[] = [];

beforeEach(() => {
  toasts.length = 0;
  vi.spyOn(toast, "error").mockImplementation((m) => (toasts.push(String(m)), 1));
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "warn").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
  api.upsert.mockReset().mockImplementation(async (props) => ({
    data: (props.payload as { notes: object[] }).notes.map((n) => ({ ...n, id: "new" })),
  }));
  api.details.mockReset().mockReturnValue(new Promise(() => {}));
  vi.mocked(trackLogNotePadInteraction).mockClear();
  getDefaultStore().set(readalongSidebarStateAtom, "closed");
  useAudioStore.setState({ audioItem: undefined, chapter: undefined });
});

describe("useAddAudioNote", () => {
  it.each([
    { name: "inside a sentence", sec: 0.05, body: "Three four.", offset: 50 },
    { name: "paragraph capture", capture: "paragraph", sec: 0.05, body: "One two. Three four.", offset: 50 },
    {
      name: "an unknown capture length takes the paragraph",
      capture: "page",
      sec: 0.01,
      body: "One two. Three four.",
      offset: 10,
    },
    { name: "in a pause between paragraphs", sec: 0.15, body: "", offset: 150 },
    { name: "before the details load", detailsLoaded: false, sec: 0.05, body: "", offset: 50 },
    { name: "an unrounded position", sec: 0.2505, body: "Five.", offset: 250.5 },
  ])("$name", async ({ sec, body, offset, ...rest }) => {
    position.sec = sec;
    const result = setup(rest);
    act(() => result.current.addAudioNote());
    await waitFor(() => expect(getDefaultStore().get(readalongSidebarStateAtom)).toBe("notes"));
    expect(sent()).toEqual([
      [
        {
          audio_conversion_id: "item-1",
          chapter_id: "c1",
          title: "A paper",
          body,
          user_id: "u1",
          chapter_audio_offset_ms: offset,
        },
      ],
    ]);
    expect(trackLogNotePadInteraction).toHaveBeenCalledWith("note_added");
  });

  it.each([
    { title: null, expected: "Audio note" },
    { title: undefined, expected: "Audio note" },
    { title: "", expected: "" },
  ])("titles the note of an item titled $title as '$expected'", async ({ title, expected }) => {
    const result = setup({ audioItem: item({ title: title as string }) });
    act(() => result.current.addAudioNote());
    await waitFor(() => expect(api.upsert).toHaveBeenCalled());
    expect(sent()[0]).toEqual([expect.objectContaining({ title: expected })]);
  });

  it("saves a note without chapter or offset for an item without chapters", async () => {
    position.sec = 3;
    const result = setup({ audioItem: makeAudioItem(null) });
    act(() => result.current.addAudioNote());
    await waitFor(() => expect(api.upsert).toHaveBeenCalled());
    expect(sent()[0]).toEqual([{ audio_conversion_id: "item-1", title: "A paper", body: "", user_id: "u1" }]);
    expect(logger.warn).toHaveBeenCalledWith(
      "Could not find chapter while adding audio note, creating custom note instead",
      expect.anything(),
    );
  });

  it.each([
    { name: "no item playing", audioItem: null, toast: "Error adding audio note, no playing audio" },
    { name: "no user id", userId: "", toast: "Error adding audio note, not logged in" },
  ])("sends nothing with $name", ({ toast: message, ...rest }) => {
    const result = setup(rest);
    act(() => result.current.addAudioNote());
    expect(toasts).toEqual([message]);
    expect(api.upsert).not.toHaveBeenCalled();
  });

  it("shows the service's reason when the save fails and keeps the side bar", async () => {
    api.upsert.mockRejectedValue(
      new ApiException("x", "CLIENT_ERROR", { backendErrorPayload: { error_reason: "Item gone", error_type: "x" } }),
    );
    const result = setup();
    act(() => result.current.addAudioNote());
    await waitFor(() => expect(toasts).toEqual(["Item gone"]));
    expect(getDefaultStore().get(readalongSidebarStateAtom)).toBe("closed");
    expect(trackLogNotePadInteraction).not.toHaveBeenCalled();
  });
});
