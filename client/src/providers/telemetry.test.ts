import { startErrorReporting, tracePropagationTargets } from "@/providers/error-reporting";
import { scrubBreadcrumb, scrubEvent } from "@/providers/report-scrubbing";
import { insertSessionRecordingTag } from "@/providers/session-recording";

const sentry = vi.hoisted(() => ({ init: vi.fn() }));
vi.mock("@sentry/react", () => ({
  init: sentry.init,
  browserTracingIntegration: () => ({ name: "BrowserTracing" }),
  replayIntegration: (options: object) => ({ name: "Replay", options }),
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
    expect(options.integrations[1].options).toMatchObject({
      maskAllText: true,
      maskAllInputs: true,
      blockAllMedia: true,
    });
    expect(options.dataCollection).toMatchObject({ httpBodies: [], httpHeaders: false, cookies: false });
    expect(options.environment).toMatch(/^(production|development|test|staging)/);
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

describe("what reports may carry", () => {
  const token = "tok-123456";

  it.each([
    [
      "a log line keeps its own text, not the values logged with it",
      {
        category: "console",
        message: "Saved note My secret note",
        data: { arguments: ["Saved note", "My secret note"] },
      },
      { message: "Saved note" },
      ["My secret note"],
    ],
    [
      "a log line whose first value is not text keeps nothing of it",
      { category: "console", message: "[object]", data: { arguments: [{ text: "document words" }] } },
      { message: "(console output)" },
      ["document words"],
    ],
    [
      "a service call keeps its address without the query",
      {
        category: "fetch",
        data: { method: "GET", url: "http://127.0.0.1:8787/notes/?q=private+words", status_code: 200 },
      },
      { data: { method: "GET", url: "http://127.0.0.1:8787/notes/", status_code: 200 } },
      ["private"],
    ],
    [
      "the sign-in token never leaves, wherever it shows",
      { category: "navigation", data: { from: "/a", to: `/b?t=${token}` } },
      { data: { from: "/a", to: "/b?t=[redacted]" } },
      [token],
    ],
  ])("%s", (_label, crumb, expected, absent) => {
    const out = scrubBreadcrumb(crumb, [token]);
    expect(out).toMatchObject(expected);
    for (const text of absent) expect(JSON.stringify(out)).not.toContain(text);
  });

  it("drops request bodies, cookies and credentials from a report", () => {
    const event = {
      type: undefined,
      message: `failed with ${token}`,
      request: {
        url: "http://127.0.0.1:8787/home",
        data: "note text",
        cookies: { a: "b" },
        headers: { Authorization: token, "User-Agent": "x" },
      },
      breadcrumbs: [{ category: "console", data: { arguments: ["Loaded", "chapter text"] } }],
    };
    const out = scrubEvent(event, [token]);
    expect(out.request).toEqual({ url: "http://127.0.0.1:8787/home", headers: { "User-Agent": "x" } });
    expect(out.message).toBe("failed with [redacted]");
    const text = JSON.stringify(out);
    for (const absent of [token, "note text", "chapter text"]) expect(text).not.toContain(absent);
  });
});
