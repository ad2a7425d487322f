import { delay, http, HttpResponse } from "msw";
import { ApiException } from "@/lib/exceptions";
import { logger } from "@/lib/logger";
import { get, post, request } from "@/services/api/request";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, TEST_BACKEND_URL, useMswServer } from "@/test/msw/server";

const env = vi.hoisted(() => ({
  BACKEND_URL: "http://backend.test",
  COMMIT_HASH: "abc1234" as string | undefined,
}));
vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  get BACKEND_URL() {
    return env.BACKEND_URL;
  },
  get COMMIT_HASH() {
    return env.COMMIT_HASH;
  },
}));

const server = useMswServer();
const seen = recordRequests(server);

const signedIn = { email: "a@b.c", token: "tok-123", rssUrl: "", userId: "u1" };

beforeEach(() => {
  env.BACKEND_URL = TEST_BACKEND_URL;
  env.COMMIT_HASH = "abc1234";
  localStorage.clear();
  useUserStore.setState({ user: null });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

async function failure(promise: Promise<unknown>): Promise<ApiException> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiException);
  return error as ApiException;
}

describe("request: failures", () => {
  const url = backendUrl("/thing");
  const cases: Array<{
    name: string;
    reply: () => Response | Promise<Response>;
    type: string;
    message: string | RegExp;
    payload?: boolean;
  }> = [
    {
      name: "network failure",
      reply: () => HttpResponse.error(),
      type: "FETCH_ERROR",
      message: /^GET to http:\/\/backend\.test\/thing failed with unknown error: .+/,
    },
    {
      name: "400 with a well-formed error body",
      reply: () => HttpResponse.json({ error_reason: "Bad title", error_type: "bad_request" }, { status: 400 }),
      type: "CLIENT_ERROR",
      message: "Bad title",
      payload: true,
    },
    {
      name: "404 with an empty body",
      reply: () => new HttpResponse(null, { status: 404 }),
      type: "CLIENT_ERROR",
      message: `GET to ${url} failed with status 404`,
    },
    {
      name: "503 with a well-formed body declared as text",
      reply: () =>
        new HttpResponse(JSON.stringify({ error_reason: "Down", error_type: "x" }), {
          status: 503,
          headers: { "Content-Type": "text/plain" },
        }),
      type: "SERVER_ERROR",
      message: "Down",
      payload: true,
    },
    {
      name: "429 even with an error_reason",
      reply: () => HttpResponse.json({ error_reason: "slow down", error_type: "rate" }, { status: 429 }),
      type: "TOO_MANY_REQUESTS",
      message: "Too many requests",
    },
    {
      name: "success declared as JSON that does not parse",
      reply: () => new HttpResponse("{oops", { headers: { "Content-Type": "application/json" } }),
      type: "INVALID_JSON",
      message: `GET to ${url} returned invalid JSON response"`,
    },
  ];

  it.each(cases)("$name → $type", async ({ reply, type, message, payload }) => {
    server.use(http.get(url, reply));
    vi.spyOn(logger, "error").mockImplementation(() => {});
    const error = await failure(get({ path: "/thing" }));
    expect(error.type).toBe(type);
    if (typeof message === "string") expect(error.message).toBe(message);
    else expect(error.message).toMatch(message);
    expect(error.backendErrorPayload !== undefined).toBe(!!payload);
    if (type !== "FETCH_ERROR") expect(error.response).toBeInstanceOf(Response);
    else expect(error.cause).toBeDefined();
  });

  it("fails with INVALID_URL when the base address is not absolute", async () => {
    env.BACKEND_URL = "";
    const error = await failure(post({ path: "/user/login" }));
    expect(error.type).toBe("INVALID_URL");
    expect(error.message).toBe('Invalid path "/user/login"');
    expect(seen).toHaveLength(0);
  });

  it("fails with TIMEOUT when no answer arrives before the deadline", async () => {
    server.use(
      http.get(url, async () => {
        await delay("infinite");
        return new HttpResponse(null);
      }),
    );
    const error = await failure(request({ path: "/thing", method: "get" as "GET", timeoutMs: 30 }));
    expect(error.type).toBe("TIMEOUT");
    expect(error.message).toBe(`GET to ${url} failed with timeout error`);
    expect(error.cause).toBeDefined();
  });

  it("fails with INVALID_JSON when the deadline fires while the body is read", async () => {
    // A fetch double that behaves like the platform's: the abort signal also
    // breaks off a body that is still streaming in.
    vi.stubGlobal("fetch", (_input: URL, init: RequestInit) => {
      const stream = new ReadableStream<Uint8Array>({
        start(controller) {
          controller.enqueue(new TextEncoder().encode('{"data": ['));
          init.signal?.addEventListener("abort", () => controller.error(init.signal?.reason));
        },
      });
      return Promise.resolve(new Response(stream, { headers: { "Content-Type": "application/json" } }));
    });
    const error = await failure(get({ path: "/thing", timeoutMs: 30 }));
    expect(error.type).toBe("INVALID_JSON");
    expect(error.message).toBe(`GET to ${url} returned invalid JSON response"`);
  });

  it("logs a schema mismatch of a 500 body and falls back to the status message", async () => {
    server.use(http.get(url, () => HttpResponse.json({ error_reason: "no type" }, { status: 500 })));
    const log = vi.spyOn(logger, "error").mockImplementation(() => {});
    const error = await failure(get({ path: "/thing" }));
    expect(error.type).toBe("SERVER_ERROR");
    expect(error.message).toBe(`GET to ${url} failed with status 500`);
    expect(log).toHaveBeenCalledWith("Error response from backend did not match schema", expect.any(Array));
  });

  it("logs an unparsable 502 HTML body", async () => {
    server.use(http.get(url, () => HttpResponse.html("<html>Bad gateway</html>", { status: 502 })));
    const log = vi.spyOn(logger, "error").mockImplementation(() => {});
    const error = await failure(get({ path: "/thing" }));
    expect(error.type).toBe("SERVER_ERROR");
    expect(error.message).toBe(`GET to ${url} failed with status 502`);
    expect(log).toHaveBeenCalledWith("Error parsing error response from backend", expect.anything());
  });

  it("signs the user out on 401 and still reports the service's reason", async () => {
    useUserStore.getState().login(signedIn);
    server.use(
      http.get(url, () => HttpResponse.json({ error_reason: "Session expired", error_type: "auth" }, { status: 401 })),
    );
    const error = await failure(get({ path: "/thing", token: signedIn.token }));
    expect(error.type).toBe("CLIENT_ERROR");
    expect(error.message).toBe("Session expired");
    expect(useUserStore.getState().user).toBeNull();
    expect(JSON.parse(localStorage.getItem("user-storage")!)).toEqual({ state: { user: null }, version: 0 });
  });

  it("does not read the body of a 429", async () => {
    const response = HttpResponse.json({ error_reason: "slow down", error_type: "rate" }, { status: 429 });
    vi.stubGlobal("fetch", () => Promise.resolve(response));
    const error = await failure(get({ path: "/thing" }));
    expect(ApiException.getErrorMessage(error, "fallback")).toBe("Too many requests. Please try again later.");
    expect(response.bodyUsed).toBe(false);
  });
});

describe("ApiException.getErrorMessage", () => {
  const withPayload = new ApiException("ignored", "CLIENT_ERROR", {
    backendErrorPayload: { error_reason: "Title too long", error_type: "validation" },
  });
  it.each([
    ["a plain error with a default", new Error("boom"), "Could not load", "Could not load"],
    ["a plain error without a default", new Error("boom"), undefined, "Unknown error occurred"],
    ["a service reason", withPayload, "x", "Title too long"],
    [
      "too many requests",
      new ApiException("Too many requests", "TOO_MANY_REQUESTS"),
      "x",
      "Too many requests. Please try again later.",
    ],
    [
      "anything else",
      new ApiException("GET to u failed with timeout error", "TIMEOUT"),
      "x",
      "GET to u failed with timeout error",
    ],
  ])("%s", (_name, error, defaultMessage, expected) => {
    expect(ApiException.getErrorMessage(error, defaultMessage)).toBe(expected);
  });
});

describe("request: what is sent", () => {
  it.each([
    { name: "no token, no commit hash", token: undefined, hash: undefined, auth: null, version: "v0" },
    {
      name: "token and commit hash",
      token: "raw.jwt.value",
      hash: "de17e68",
      auth: "raw.jwt.value",
      version: "de17e68",
    },
  ])("headers: $name", async ({ token, hash, auth, version }) => {
    env.COMMIT_HASH = hash;
    server.use(http.get(backendUrl("/h"), () => new HttpResponse(null, { status: 204 })));
    await get({ path: "/h", token });
    const [sent] = seen;
    expect(sent.method).toBe("GET");
    expect(sent.headers.get("Content-Type")).toBe("application/json");
    expect(sent.headers.get("Sonvera-Webapp-Version")).toBe(version);
    expect(sent.headers.get("Authorization")).toBe(auth);
    expect(sent.cache).toBe("reload");
  });

  it("encodes params in order, skipping absent values", async () => {
    server.use(http.get(backendUrl("/p"), () => new HttpResponse(null, { status: 204 })));
    await get({
      path: "/p",
      params: { skipped: undefined, flag: false, q: "a b&c=d", n: 25, on: true },
    });
    expect(new URL(seen[0].url).search).toBe("?flag=false&q=a+b%26c%3Dd&n=25&on=true");
  });

  it("replaces a path of the base address and sends the JSON payload", async () => {
    env.BACKEND_URL = "http://backend.test/api/v1";
    server.use(http.post(backendUrl("/user/login"), () => HttpResponse.json({ ok: true })));
    const answer = await post({ path: "/user/login", payload: { email: "e", password: "p" } });
    expect(answer).toEqual({ ok: true });
    expect(seen[0].url).toBe(backendUrl("/user/login"));
    expect(await seen[0].json()).toEqual({ email: "e", password: "p" });
  });

  it.each([
    [
      "JSON with a charset",
      () => new HttpResponse('{"a":1}', { headers: { "Content-Type": "application/json; charset=utf-8" } }),
    ],
    ["204 without body", () => new HttpResponse(null, { status: 204 })],
    ["no content type", () => new HttpResponse('{"a":1}')],
  ])("yields nothing for %s", async (_name, reply) => {
    server.use(http.get(backendUrl("/n"), reply));
    await expect(get({ path: "/n" })).resolves.toBeUndefined();
  });
});
