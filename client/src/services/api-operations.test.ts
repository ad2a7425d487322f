import { http, HttpResponse } from "msw";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { getAudioItemReq, listAudioItemsReq, updateAudioItemReq } from "@/services/audio-service";
import { useMockSubStore } from "@/services/dev/mock-subscription-handler";
import { uploadFileToS3Req } from "@/services/file-upload-service";
import { listNotesReq } from "@/services/notes-service";
import { getSubscriptionsReq } from "@/services/subscription-service";
import { getUserPreferencesReq, postCancelSurveyReq, updateUserPreferencesReq } from "@/services/user-service";
import { useFeatureFlagStore } from "@/stores/feature-flag-store";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, TEST_BACKEND_URL, useMswServer } from "@/test/msw/server";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const setMockFlag = (on: boolean) => useFeatureFlagStore.getState().setFlag("MOCK_SUBSCRIPTION_ENDPOINT", on);

const server = useMswServer();
const seen = recordRequests(server);
const TOKEN = "tok";

beforeEach(() => {
  localStorage.clear();
  useUserStore.setState({ user: { email: "a@b.c", token: TOKEN, rssUrl: "", userId: "u1" } });
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "warn").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  useMockSubStore.getState().setChosenMock("mock_disabled");
  setMockFlag(false);
});

const notFound = () => HttpResponse.json({ error_reason: "Not found", error_type: "not_found" }, { status: 404 });

describe("library operations", () => {
  it("turns a 404 of the library list into a sign-out and an empty list", async () => {
    server.use(http.get(backendUrl("/audio/"), notFound));
    await expect(listAudioItemsReq(TOKEN)).resolves.toEqual({ data: [] });
    expect(useUserStore.getState().user).toBeNull();
    expect(logger.warn).toHaveBeenCalledWith("GET /audio/ returned 404, logging out user");
  });

  it("passes a 404 of a single item on", async () => {
    server.use(http.get(backendUrl("/audio/abc"), notFound));
    const error = await getAudioItemReq(TOKEN, "abc").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiException);
    expect((error as ApiException).type).toBe("CLIENT_ERROR");
    expect(useUserStore.getState().user).not.toBeNull();
  });

  it.each([
    { name: "empty title, empty tag list", tags: [], title: "", body: { tags: [] } },
    { name: "title only", tags: undefined, title: "New", body: { title: "New" } },
    { name: "neither", tags: undefined, title: undefined, body: {} },
  ])("rename/tag body: $name", async ({ tags, title, body }) => {
    server.use(http.patch(backendUrl("/audio/x1"), () => HttpResponse.json({ data: {} })));
    await updateAudioItemReq(TOKEN, "x1", tags, title);
    expect(await seen[0].json()).toEqual(body);
  });
});

describe("preferences", () => {
  it.each([
    {
      name: "service value wins",
      answer: { voice: "AMY", audio_note_capture: "paragraph" },
      stored: "sentence",
      expected: "paragraph",
    },
    { name: "missing: local value", answer: { voice: "AMY" }, stored: "paragraph", expected: "paragraph" },
    {
      name: "null: local value",
      answer: { voice: "AMY", audio_note_capture: null },
      stored: "paragraph",
      expected: "paragraph",
    },
    { name: "missing, nothing stored", answer: { voice: "DAN" }, stored: null, expected: "sentence" },
    {
      name: "a value this client does not know passes through, as do fields it does not read",
      answer: { voice: "AMY", audio_note_capture: "chapter", reading_speed: 2 },
      stored: "sentence",
      expected: "chapter",
    },
  ])("$name", async ({ answer, stored, expected }) => {
    if (stored) localStorage.setItem("audio_note_capture", stored);
    server.use(http.get(backendUrl("/user/preferences"), () => HttpResponse.json(answer)));
    const prefs = await getUserPreferencesReq(TOKEN);
    expect(prefs).toEqual({ ...answer, audio_note_capture: expected });
  });

  it.each([
    { updates: { voice: "LIV" as const }, stored: "sentence" },
    { updates: { audio_note_capture: "paragraph" as const }, stored: "paragraph" },
  ])("mirrors only a sent capture length locally: %o", async ({ updates, stored }) => {
    localStorage.setItem("audio_note_capture", "sentence");
    server.use(http.post(backendUrl("/user/preferences"), () => HttpResponse.json({ data: updates })));
    await updateUserPreferencesReq(TOKEN, updates);
    expect(localStorage.getItem("audio_note_capture")).toBe(stored);
    expect(await seen[0].json()).toEqual({ updates });
  });
});

describe("notes list", () => {
  it.each([
    {
      options: { audioConversionId: "a1", cursorId: "c9", includeDeleted: false, limit: 20 },
      query: "?audio_conversion_id=a1&cursor_id=c9&include_deleted=false&limit=20",
    },
    { options: { cursorId: null, limit: 5 }, query: "?limit=5" },
    { options: { cursorId: "", includeDeleted: true }, query: "?include_deleted=true" },
    { options: undefined, query: "" },
  ])("query $query", async ({ options, query }) => {
    server.use(http.get(backendUrl("/notes/"), () => HttpResponse.json({ data: { notes: [] } })));
    await expect(listNotesReq(TOKEN, options)).resolves.toEqual({ notes: [], cursorId: null });
    expect(new URL(seen[0].url).search).toBe(query);
  });

  it("hands back the next cursor", async () => {
    const note = { id: "n1", audio_conversion_id: "a1", body: "b", title: "t", user_id: "u1" };
    server.use(
      http.get(backendUrl("/notes/"), () => HttpResponse.json({ data: { notes: [note], cursor_id: "next" } })),
    );
    await expect(listNotesReq(TOKEN)).resolves.toEqual({ notes: [note], cursorId: "next" });
  });
});

it("wraps the cancel survey in data", async () => {
  server.use(http.post(backendUrl("/user/post-cancel-survey"), () => new HttpResponse(null, { status: 204 })));
  const survey = { email: "a@b.c", is_user_deleted: false, user_cancel_reason: "r", user_liked_features: "f" };
  await postCancelSurveyReq(TOKEN, survey);
  expect(await seen[0].json()).toEqual({ data: survey });
  expect(seen[0].headers.get("Authorization")).toBe(TOKEN);
});

describe("subscription summary", () => {
  it("hands back the chosen canned summary after 100 ms without calling the service", async () => {
    setMockFlag(true);
    useMockSubStore.getState().setChosenMock("stripe5y");
    vi.useFakeTimers();
    let answer: Awaited<ReturnType<typeof getSubscriptionsReq>> | undefined;
    void getSubscriptionsReq(TOKEN).then((a) => (answer = a));
    await vi.advanceTimersByTimeAsync(99);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answer?.revenue_cat_subscription).toBeNull();
    expect(answer?.stripe_subscription).toMatchObject({ has_active_schedule: true, default_amount_cents: 13900 });
    expect(answer?.stripe_subscription).not.toHaveProperty("price_id");
    expect(seen).toHaveLength(0);
  });

  it.each([
    ["flag off", false, "stripe1yr"],
    ["mock disabled", true, "mock_disabled"],
  ] as const)("calls the service when the %s", async (_name, flag, chosen) => {
    setMockFlag(flag);
    useMockSubStore.getState().setChosenMock(chosen);
    const summary = { stripe_subscription: null, revenue_cat_subscription: null };
    server.use(http.get(backendUrl("/payment/subscriptions"), () => HttpResponse.json(summary)));
    await expect(getSubscriptionsReq(TOKEN)).resolves.toEqual(summary);
    expect(seen).toHaveLength(1);
  });
});

/* Upload: an XMLHttpRequest double that the test drives by hand. */

class FakeXhr {
  static last: FakeXhr;
  upload = new EventTarget();
  private events = new EventTarget();
  headers: Record<string, string> = {};
  method = "";
  url = "";
  body: FormData | undefined;
  aborted = false;
  constructor() {
    FakeXhr.last = this;
  }
  addEventListener(type: string, listener: EventListener) {
    this.events.addEventListener(type, listener);
  }
  open(method: string, url: string) {
    this.method = method;
    this.url = url;
  }
  send(body: FormData) {
    this.body = body;
  }
  abort() {
    this.aborted = true;
  }
  getResponseHeader(name: string) {
    return this.headers[name.toLowerCase()] ?? null;
  }
  progress(loaded: number, total: number) {
    this.upload.dispatchEvent(new ProgressEvent("progress", { lengthComputable: true, loaded, total }));
  }
  answer(headers: Record<string, string>) {
    this.headers = headers;
    this.events.dispatchEvent(new Event("load"));
  }
  networkError() {
    this.events.dispatchEvent(new ProgressEvent("error"));
  }
}

describe("upload to signed storage", () => {
  const file = new File(["%PDF-1.4"], "paper.pdf", { type: "application/pdf" });
  const fields = { key: "uploads/paper.pdf", policy: "p", "x-amz-signature": "s" };
  const target = `${TEST_BACKEND_URL}/storage`;

  beforeEach(() => vi.stubGlobal("XMLHttpRequest", FakeXhr));
  afterEach(() => vi.unstubAllGlobals());

  it("posts the fields in order, then the file, and reports rounded progress", async () => {
    const progress: number[] = [];
    const upload = uploadFileToS3Req(file, target, fields, (p) => progress.push(p), 300000);
    const xhr = FakeXhr.last;
    expect(xhr.method).toBe("POST");
    expect(xhr.url).toBe(target);
    expect([...xhr.body!.keys()]).toEqual(["key", "policy", "x-amz-signature", "file"]);
    expect((xhr.body!.get("file") as File).name).toBe("paper.pdf");
    xhr.progress(333, 1000);
    xhr.progress(5, 1000);
    xhr.progress(1000, 1000);
    xhr.answer({ location: "https://storage.test/uploads/paper.pdf" });
    await expect(upload).resolves.toBe("https://storage.test/uploads/paper.pdf");
    expect(progress).toEqual([33, 1, 100]);
  });

  it("fails without a Location header even on success", async () => {
    const upload = uploadFileToS3Req(file, target, fields);
    FakeXhr.last.answer({});
    await expect(upload).rejects.toThrow("No location header in response");
  });

  it("fails on a network error", async () => {
    const upload = uploadFileToS3Req(file, target, fields);
    FakeXhr.last.networkError();
    await expect(upload).rejects.toThrow("XMLHttpRequest error");
  });

  it("restarts the deadline at every progress report", async () => {
    vi.useFakeTimers();
    const upload = uploadFileToS3Req(file, target, fields, undefined, 1000);
    const outcome = upload.then(
      () => "done",
      (e: Error) => e.message,
    );
    const xhr = FakeXhr.last;
    await vi.advanceTimersByTimeAsync(5000); // no deadline before the first report
    xhr.progress(100, 1000);
    await vi.advanceTimersByTimeAsync(900);
    xhr.progress(500, 1000);
    await vi.advanceTimersByTimeAsync(900);
    expect(xhr.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(100);
    expect(xhr.aborted).toBe(true);
    await expect(outcome).resolves.toBe("Upload timed out");
  });
});
