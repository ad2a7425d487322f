import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { audioPlayer } from "@/lib/audio-player";
import type { FakeAudioPlayer } from "@/test/fake-audio-player";
import type { AudioItemDTO, ChapterDetailsDTO, ChapterDTO } from "@/contract/records";
import { useAudioStore } from "@/stores/audio-store";
import { useUserStore } from "@/stores/user-store";
import { ReadAlongContent } from "./read-along-content";

vi.mock("@/lib/audio-player", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/lib/audio-player")>();
  const { FakeAudioPlayer } = await import("@/test/fake-audio-player");
  return { ...actual, audioPlayer: new FakeAudioPlayer() };
});
vi.mock("@/services/analytics-service", () => ({
  trackLogStartedPlayingAudio: vi.fn(),
  trackLogStoppedPlayingAudio: vi.fn(),
}));

const player = audioPlayer as FakeAudioPlayer;

// The visibility watch: tests decide what is in sight.
const watches: { callback: IntersectionObserverCallback; target?: Element }[] = [];
beforeAll(() => {
  globalThis.IntersectionObserver = class {
    private entry: (typeof watches)[number];
    constructor(callback: IntersectionObserverCallback) {
      this.entry = { callback };
      watches.push(this.entry);
    }
    observe(target: Element) {
      this.entry.target = target;
    }
    disconnect() {
      watches.splice(watches.indexOf(this.entry), 1);
    }
  } as unknown as typeof IntersectionObserver;
  Element.prototype.scrollTo = vi.fn();
  globalThis.ResizeObserver = class {
    constructor(callback: ResizeObserverCallback) {
      resizes.push(callback);
    }
    observe() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

// The reading column's width: tests report its changes.
const resizes: ResizeObserverCallback[] = [];
function resize(width: number) {
  act(() => resizes.at(-1)!([{ contentRect: { width } } as ResizeObserverEntry], {} as ResizeObserver));
}

function report(visible: boolean) {
  const w = watches[watches.length - 1];
  act(() =>
    w.callback(
      [
        {
          isIntersecting: visible,
          intersectionRatio: visible ? 0.5 : 0,
          target: w.target,
        } as IntersectionObserverEntry,
      ],
      {} as IntersectionObserver,
    ),
  );
}

const chapters = [
  { chapter_id: "c1", title: "Opening", children: [] },
  { chapter_id: "c2", title: "Second part", children: [] },
] as unknown as ChapterDTO[];
const item = {
  audioConversionID: "A",
  title: "A paper",
  tags: [],
  cover_img: "",
  audioConversion: { audioURL: "", chapters: { children: chapters, num_pages: 1, pdf_title: "" } },
} as unknown as AudioItemDTO;

const w = (text: string, start: number, end: number) => ({ text, start_ms: start, end_ms: end, page: 1 });
const details = {
  id: "c1",
  images: [
    { type: "formula", url: "f.png", width: 10, height: 5, word_index: 1 },
    { type: "figure", url: "g.png", width: 100, height: 50, word_index: 0 },
    { type: "figure", url: "lost.png", width: 1, height: 1, word_index: 5 },
  ],
  timestamps: {
    start_ms: 0,
    end_ms: 100,
    paragraph_timestamps: [
      {
        start_ms: 0,
        end_ms: 60,
        sentence_timestamps: [{ start_ms: 0, end_ms: 60, word_timestamps: [w("One", 0, 20), w("two", 30, 60)] }],
      },
      {
        start_ms: 60,
        end_ms: 100,
        sentence_timestamps: [
          { start_ms: 60, end_ms: 100, word_timestamps: [w("three", 60, 80), w("four", 80, 90), w("five", 90, 100)] },
        ],
      },
    ],
  },
} as unknown as ChapterDetailsDTO;

async function at(seconds: number) {
  player.position = seconds;
  // The position is read once per animation frame.
  await act(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const marked = () => Array.from(document.querySelectorAll(".ra-word.ra-active")).map((e) => e.textContent?.trim());

function setup() {
  const client = new QueryClient();
  client.setQueryData(["getChapterDetailsReq", "tok", "A", "c1"], details);
  useUserStore.setState({ user: { email: "e", token: "tok", rssUrl: "", userId: "u" } });
  player.load("a.mp3", { autoplay: false, html5: true, rate: 1, volume: 1, onEnd: () => {} } as never);
  player.ready(1);
  useAudioStore.getState().setAudioItem(item, chapters[0]);
  render(
    <QueryClientProvider client={client}>
      <div className="relative">
        <ReadAlongContent />
      </div>
    </QueryClientProvider>,
  );
}

/** Plays into the second paragraph, with it in sight: the view follows it. */
async function followingSecondParagraph() {
  setup();
  await at(0.07);
  await waitFor(() => expect(watches.at(-1)?.target).toBe(document.querySelector('[data-p="1"]')));
  report(true);
  return screen.getByTestId("read-along-scroll");
}

describe("ReadAlongContent", () => {
  it("lays out titles, words, formulas and figures", async () => {
    setup();
    await screen.findByText("five");
    // Each title is cut to one line and shown whole on hover.
    expect(screen.getByRole("heading", { name: "Opening" })).toHaveAttribute("title", "Opening");
    expect(screen.getByRole("heading", { name: "A paper" })).toHaveAttribute("title", "A paper");
    const sentence = document.querySelector('[data-s="0"]')!;
    expect(Array.from(sentence.childNodes).map((n) => (n as Element).getAttribute("alt") ?? n.textContent)).toEqual([
      "One ",
      "Formula",
      "two ",
    ]);
    // The figure follows the sentence; an index past the last word shows nowhere.
    expect(sentence.nextElementSibling?.querySelector("img")).toHaveAttribute("alt", "Figure");
    expect(screen.getAllByRole("img", { name: "Figure" })).toHaveLength(1);
    expect(screen.getByRole("button", { name: /Next: Second part/ })).toBeInTheDocument();
  });

  it("marks every element whose interval holds the position, and nothing in gaps", async () => {
    setup();
    await at(0.01);
    expect(marked()).toEqual(["One"]);
    await at(0.02); // end of "One", inside a pause of its sentence
    expect(marked()).toEqual([]);
    expect(document.querySelector('[data-s="0"]')).toHaveClass("ra-active");
    expect(document.querySelector('[data-p="0"]')).toHaveClass("ra-active");
    await at(0.08);
    expect(marked()).toEqual(["four"]);
    expect(document.querySelector('[data-p="0"]')).not.toHaveClass("ra-active");
    await at(0.1); // the chapter's last end
    expect(marked()).toEqual([]);
    expect(document.querySelectorAll(".ra-active")).toHaveLength(0);
  });

  it("seeks to a clicked word", async () => {
    setup();
    await userEvent.click(await screen.findByText("three"));
    expect(player.getPosition()).toBe(0.06);
  });

  it("shows Jump to current only while the current paragraph is out of sight", async () => {
    const view = await followingSecondParagraph();
    expect(screen.queryByRole("button", { name: "Jump to current" })).toBeNull();
    vi.mocked(view.scrollTo).mockClear();
    report(false);
    const jump = await screen.findByRole("button", { name: "Jump to current" });
    expect(view.scrollTo).not.toHaveBeenCalled();
    await userEvent.click(jump);
    expect(view.scrollTo).toHaveBeenCalledWith(expect.objectContaining({ behavior: "smooth" }));
  });

  it("keeps following when the column changes width, and leaves a reader who scrolled away", async () => {
    const view = await followingSecondParagraph();
    resize(600); // the first report, as the watch starts
    vi.mocked(view.scrollTo).mockClear();
    resize(360); // the side bar opens
    expect(view.scrollTo).toHaveBeenCalledWith(expect.objectContaining({ behavior: "smooth" }));

    report(false);
    await screen.findByRole("button", { name: "Jump to current" });
    vi.mocked(view.scrollTo).mockClear();
    resize(600);
    expect(view.scrollTo).not.toHaveBeenCalled();
  });
});
