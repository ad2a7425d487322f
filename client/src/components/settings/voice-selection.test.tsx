import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { renderView, useSignedInTests } from "@/test/render-view";
import { VoiceSelection } from "./voice-selection";
import { VOICE_OPTIONS, VOICE_SAVE_DEBOUNCE_MS } from "./voices";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const fakes = vi.hoisted(() => {
  type Handler = () => void;
  class FakeSurfer {
    handlers = new Map<string, Handler[]>();
    playing = false;
    loadBlob = vi.fn(async () => {});
    setTime = vi.fn();
    destroy = vi.fn();
    constructor(public options: Record<string, unknown>) {}
    on(event: string, handler: Handler) {
      this.handlers.set(event, [...(this.handlers.get(event) ?? []), handler]);
    }
    emit(event: string) {
      for (const handler of this.handlers.get(event) ?? []) handler();
    }
    playPause = vi.fn(async () => {
      this.playing = !this.playing;
      this.emit(this.playing ? "play" : "pause");
    });
  }
  return { FakeSurfer, surfers: [] as InstanceType<typeof FakeSurfer>[] };
});

vi.mock("wavesurfer.js", () => ({
  default: {
    create: (options: Record<string, unknown>) => {
      const surfer = new fakes.FakeSurfer(options);
      fakes.surfers.push(surfer);
      return surfer;
    },
  },
}));

// Whole views over a mock service: slow on a busy machine, not a speed check.
vi.setConfig({ testTimeout: 30_000 });

const server = useMswServer(
  http.get(/\.mp3$/, () => new HttpResponse(new Uint8Array([0xff, 0xfb, 0x90, 0x00]), { status: 200 })),
);
const seen = recordRequests(server);

const preferenceWrites = async () =>
  Promise.all(
    seen
      .filter((request) => request.method === "POST" && request.url.endsWith("/user/preferences"))
      .map((request) => request.clone().json()),
  );
const preferenceReads = () =>
  seen.filter((request) => request.method === "GET" && request.url.endsWith("/user/preferences")).length;

/** Well past the save debounce, so a choice has surely settled. */
const SETTLE_MS = 3 * VOICE_SAVE_DEBOUNCE_MS;
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, SETTLE_MS)));

let storedVoice: string;
function serveStoredVoice(saveDelayMs = 0) {
  storedVoice = "DAN";
  server.use(
    http.get(backendUrl("/user/preferences"), () =>
      HttpResponse.json({ voice: storedVoice, audio_note_capture: "sentence" }),
    ),
    http.post(backendUrl("/user/preferences"), async ({ request }) => {
      const { updates } = (await request.json()) as { updates: { voice: string } };
      await new Promise((resolve) => setTimeout(resolve, saveDelayMs));
      storedVoice = updates.voice;
      return HttpResponse.json({ data: { voice: storedVoice, audio_note_capture: "sentence" } });
    }),
  );
}

useSignedInTests();
beforeEach(() => {
  fakes.surfers.length = 0;
});

describe("voice choice", () => {
  it("shows the five voices in order with the stored one selected, and sends nothing on opening", async () => {
    serveStoredVoice();
    renderView(() => <VoiceSelection />);
    const radios = await screen.findAllByRole("radio");
    expect(radios.map((radio) => radio.getAttribute("value"))).toEqual(["WILL", "AMY", "DAN", "LIV", "SCARLETT"]);
    expect(screen.getByRole("radio", { name: "Dan" })).toBeChecked();
    await settle();
    expect(await preferenceWrites()).toEqual([]);
  });

  it("sends nothing when the choice returns to the stored voice within the debounce", async () => {
    serveStoredVoice();
    renderView(() => <VoiceSelection />);
    fireEvent.click(await screen.findByRole("radio", { name: "Amy" }));
    fireEvent.click(screen.getByRole("radio", { name: "Dan" }));
    await settle();
    expect(await preferenceWrites()).toEqual([]);
    expect(screen.getByRole("radio", { name: "Dan" })).toBeChecked();
  });

  it("saves a settled choice once, with the voice alone, then reads the preferences again", async () => {
    serveStoredVoice();
    renderView(() => <VoiceSelection />);
    // The portrait and name select as well as the radio button.
    fireEvent.click(await screen.findByText("Liv"));
    fireEvent.click(screen.getByText("Amy"));
    expect(screen.getByRole("radio", { name: "Amy" })).toBeChecked();
    await waitFor(() => expect(preferenceReads()).toBe(2));
    await settle();
    expect(await preferenceWrites()).toEqual([{ updates: { voice: "AMY" } }]);
    expect(fakes.surfers.map((surfer) => surfer.playPause.mock.calls.length)).toEqual(VOICE_OPTIONS.map(() => 0));
  });

  it("going back to the stored voice while a save runs is saved too", async () => {
    // The save outlasts the settling, so the second choice lands while it runs.
    serveStoredVoice(2 * SETTLE_MS);
    renderView(() => <VoiceSelection />);
    fireEvent.click(await screen.findByRole("radio", { name: "Amy" }));
    await settle();
    fireEvent.click(screen.getByRole("radio", { name: "Dan" }));
    await waitFor(async () => expect(await preferenceWrites()).toHaveLength(2));
    expect(await preferenceWrites()).toEqual([{ updates: { voice: "AMY" } }, { updates: { voice: "DAN" } }]);
    await waitFor(() => expect(storedVoice).toBe("DAN"));
  });

  it("shows the service's reason when the preferences fail", async () => {
    server.use(
      http.get(backendUrl("/user/preferences"), () =>
        HttpResponse.json({ error_reason: "Preferences are resting", error_type: "X" }, { status: 500 }),
      ),
    );
    renderView(() => <VoiceSelection />);
    expect(await screen.findByRole("heading", { name: "Preferences are resting" })).toBeInTheDocument();
    expect(screen.queryByRole("radio")).toBeNull();
  });
});

describe("voice samples", () => {
  const playButton = (name: string) => screen.getByRole("button", { name: `Play ${name}` });

  it("draws each waveform with its fixed look from the sample's bytes", async () => {
    serveStoredVoice();
    renderView(() => <VoiceSelection />);
    await screen.findAllByRole("radio");
    await waitFor(() =>
      expect(fakes.surfers.map((s) => s.loadBlob.mock.calls.length)).toEqual(VOICE_OPTIONS.map(() => 1)),
    );
    expect(fakes.surfers[0].options).toMatchObject({
      width: 180,
      height: 20,
      barWidth: 3,
      barGap: 3,
      barRadius: 10,
      normalize: true,
      barHeight: 0.9,
      waveColor: "#D9D9D9",
      progressColor: "#7CD4FD",
      cursorWidth: 0,
      interact: false,
    });
    expect((fakes.surfers[0].loadBlob.mock.calls[0] as unknown as [Blob])[0].size).toBe(4);
  });

  it("does nothing before the waveform is ready, then toggles each sample on its own and resets at the end", async () => {
    serveStoredVoice();
    const { unmount } = renderView(() => <VoiceSelection />);
    await screen.findAllByRole("radio");
    const [will, amy] = fakes.surfers;

    fireEvent.click(playButton("Will"));
    expect(will.playPause).not.toHaveBeenCalled();

    act(() => fakes.surfers.forEach((surfer) => surfer.emit("ready")));
    fireEvent.click(playButton("Will"));
    await waitFor(() => expect(playButton("Will")).toHaveAttribute("aria-pressed", "true"));
    fireEvent.click(playButton("Amy"));
    await waitFor(() => expect(playButton("Amy")).toHaveAttribute("aria-pressed", "true"));
    expect(playButton("Will")).toHaveAttribute("aria-pressed", "true");

    fireEvent.click(playButton("Will"));
    await waitFor(() => expect(playButton("Will")).toHaveAttribute("aria-pressed", "false"));

    act(() => {
      amy.playing = false;
      amy.emit("pause");
      amy.emit("finish");
    });
    expect(playButton("Amy")).toHaveAttribute("aria-pressed", "false");
    expect(amy.setTime).toHaveBeenCalledWith(0);

    unmount();
    expect(fakes.surfers.map((surfer) => surfer.destroy.mock.calls.length)).toEqual(VOICE_OPTIONS.map(() => 1));
  });
});
