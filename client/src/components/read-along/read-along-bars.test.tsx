import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { AudioLoadContext } from "@/hooks/use-audio-load";
import type { AudioItemDTO, ChapterDTO } from "@/contract/records";
import { trackLogSkipToChapter } from "@/services/analytics-service";
import { useAudioPrefs, useAudioStore } from "@/stores/audio-store";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { ChaptersSideBar } from "./chapters-side-bar";
import { NextChapterChip } from "./next-chapter-chip";
import { ReadAlongTopBar } from "./read-along-top-bar";

vi.mock("@/services/analytics-service", () => ({ trackLogSkipToChapter: vi.fn() }));
vi.mock("@tanstack/react-router", () => ({
  Link: ({ children, to, ...rest }: { children: React.ReactNode; to: string }) => (
    <a href={to} {...rest}>
      {children}
    </a>
  ),
}));

const ch = (id: string, children: ChapterDTO[] = [], estimated = 0) =>
  ({
    chapter_id: id,
    title: `Title ${id}`,
    children,
    estimated_audio_ms: estimated,
    audio_url: `${id}.mp3`,
  }) as unknown as ChapterDTO;

// A(A1(A1a), A2), B
const a1a = ch("A1a");
const a1 = ch("A1", [a1a]);
const a2 = ch("A2", [], 61_000);
const a = ch("A", [a1, a2]);
const b = ch("B");
const item = (children: ChapterDTO[] | null) =>
  ({
    audioConversionID: "X",
    title: "T",
    audioConversion: { audioURL: "x.mp3", chapters: children && { children } },
  }) as unknown as AudioItemDTO;

function withLoader(ui: React.ReactNode) {
  const loadAudio = vi.fn();
  const store = createStore();
  render(
    <Provider store={store}>
      <AudioLoadContext.Provider value={{ loadAudio }}>{ui}</AudioLoadContext.Provider>
    </Provider>,
  );
  return { loadAudio, store };
}

beforeEach(() => {
  localStorage.clear();
  vi.mocked(trackLogSkipToChapter).mockClear();
});

describe("ChaptersSideBar", () => {
  it.each([
    { current: undefined, text: "No audio playing" },
    { current: item(null), text: "No chapters" },
    { current: item([]), text: "No chapters" },
  ])("says '$text'", ({ current, text }) => {
    useAudioStore.setState({ audioItem: current, chapter: undefined });
    withLoader(<ChaptersSideBar />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("numbers the flattened tree and loads the chosen chapter before sending the event", async () => {
    const current = item([a, b]);
    useAudioStore.setState({ audioItem: current, chapter: a });
    const { loadAudio } = withLoader(<ChaptersSideBar />);
    const buttons = screen.getAllByRole("button");
    expect(buttons.map((x) => within(x).getByText(/^Chapter \d/).textContent)).toEqual([
      "Chapter 1",
      "Chapter 2",
      "Chapter 3",
      "Chapter 4",
      "Chapter 5",
    ]);
    expect(buttons[3]).toHaveTextContent("Title A2");
    // Cut to one line in the panel, a title stays readable whole on hover.
    expect(within(buttons[3]).getByText("Title A2")).toHaveAttribute("title", "Title A2");
    expect(buttons[3]).toHaveTextContent("01:01");
    expect(buttons[0]).toHaveTextContent("00:00");
    vi.mocked(trackLogSkipToChapter).mockImplementation(() => expect(loadAudio).toHaveBeenCalled());
    await userEvent.click(buttons[2]);
    expect(loadAudio).toHaveBeenCalledWith(current, a1a);
    expect(trackLogSkipToChapter).toHaveBeenCalledTimes(1);
  });
});

describe("NextChapterChip", () => {
  it.each([
    { chapter: a1a, next: "Title A2" },
    { chapter: ch("missing"), next: "Title A" },
    { chapter: b, next: null },
  ])("after $chapter.chapter_id offers $next", async ({ chapter, next }) => {
    const current = item([a, b]);
    useAudioStore.setState({ audioItem: current, chapter });
    const { loadAudio } = withLoader(<NextChapterChip />);
    if (next === null) {
      expect(screen.queryByRole("button")).toBeNull();
      return;
    }
    expect(screen.getByText(`Next: ${next}`)).toHaveAttribute("title", next);
    await userEvent.click(screen.getByRole("button", { name: `Next: ${next}` }));
    expect(loadAudio).toHaveBeenCalledWith(current, expect.objectContaining({ title: next }));
  });
});

describe("ReadAlongTopBar", () => {
  it("keeps one font size chosen and toggles the side bar", async () => {
    useAudioPrefs.setState({ fontSize: "medium" });
    const { store } = withLoader(<ReadAlongTopBar />);
    const user = userEvent.setup();
    await user.click(screen.getByRole("radio", { name: "Aa Large text" }));
    expect(useAudioPrefs.getState().fontSize).toBe("large");
    await user.click(screen.getByRole("radio", { name: "Aa Large text" }));
    expect(useAudioPrefs.getState().fontSize).toBe("large");

    const notes = screen.getByRole("button", { name: "Notes" });
    const chapters = screen.getByRole("button", { name: "Chapters" });
    await user.click(chapters);
    expect(store.get(readalongSidebarStateAtom)).toBe("chapters");
    await user.click(notes);
    expect(store.get(readalongSidebarStateAtom)).toBe("notes");
    expect(chapters).toHaveAttribute("aria-pressed", "false");
    await user.click(notes);
    expect(store.get(readalongSidebarStateAtom)).toBe("closed");
  });
});
