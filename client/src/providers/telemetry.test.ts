import { startErrorReporting, tracePropagationTargets } from "@/providers/error-reporting";
import { insertSessionRecordingTag } from "@/providers/session-recording";

const sentry = vi.hoisted(() => ({ init: vi.fn() }));
vi.mock("@sentry/react", () => ({
  init: sentry.init,
  browserTracingIntegration: () => ({ name: "BrowserTracing" }),
  replayIntegration: () => ({ name: "Replay" }),
}));

describe("session-recording tag", () => {
  afterEach(() => {
    document.querySelectorAll('script[src*="clarity"]').forEach((s) => s.remove());
    delete window.clarity;
  });

  it("queues calls and loads the recorder ahead of the first script", () => {
    const existing = document.createElement("script");
    document.head.appendChild(existing);
    expect(insertSessionRecordingTag("abcde12345")).toBe(true);

    const tag = document.querySelector<HTMLScriptElement>('script[src*="clarity"]')!;
    expect(tag.src).toBe("https://www.clarity.ms/tag/abcde12345");
    expect(tag.async).toBe(true);
    expect(tag.nextElementSibling).toBe(existing);
    window.clarity!("set", "k", "v");
    expect(window.clarity!.q).toEqual([["set", "k", "v"]]);
    existing.remove();
  });

  it.each([undefined, "", "ABCDE12345", "abc", 'x"><script>'])("inserts nothing for id %j", (id) => {
    expect(insertSessionRecordingTag(id)).toBe(false);
    expect(document.querySelector('script[src*="clarity"]')).toBeNull();
  });
});

describe("error reporting", () => {
  beforeEach(() => sentry.init.mockReset());

  it("stays off without a DSN", async () => {
    await startErrorReporting(undefined);
    expect(sentry.init).not.toHaveBeenCalled();
  });

  it("starts with tracing, replay and the sampling shares", async () => {
    await startErrorReporting("https://key@ingest.example/1");
    expect(sentry.init).toHaveBeenCalledTimes(1);
    const options = sentry.init.mock.calls[0][0];
    expect(options).toMatchObject({
      dsn: "https://key@ingest.example/1",
      tracesSampleRate: 1.0,
      replaysSessionSampleRate: 0.01,
      replaysOnErrorSampleRate: 1.0,
    });
    expect(options.integrations.map((i: { name: string }) => i.name)).toEqual(["BrowserTracing", "Replay"]);
  });

  it.each([
    ["http://localhost:8787/user/login", true],
    ["https://api.example.com/user/login", true],
    ["https://stage.example.com/x", true],
    ["https://api.example.com.evil.net/x", false],
    ["https://api.example.com", true],
    ["http://api.example.com/x", false],
    ["https://uploads.example.net/bucket", false],
  ])("trace headers go to %s: %s", (url, carried) => {
    const targets = tracePropagationTargets("api.example.com", "stage.example.com");
    const matches = targets.some((t) => (typeof t === "string" ? url.includes(t) : t.test(url)));
    expect(matches).toBe(carried);
  });
});
