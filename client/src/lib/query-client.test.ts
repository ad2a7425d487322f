import { MutationObserver, QueryClient, QueryObserver } from "@tanstack/react-query";
import { COMMIT_HASH_KEY, createQueryClient, runVersionCheck } from "@/lib/query-client";

describe("version check", () => {
  let client: QueryClient;
  let log: ReturnType<typeof vi.spyOn>;
  let invalidate: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    localStorage.clear();
    client = new QueryClient();
    invalidate = vi.spyOn(client, "invalidateQueries");
    log = vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
    localStorage.clear();
  });

  it.each([
    // inline hash, stored hash, purged, stored afterwards
    ["de17e68", null, false, "de17e68"],
    ["de17e68", "0badc0d", true, "de17e68"],
    ["de17e68", "de17e68", false, "de17e68"],
    [undefined, "0badc0d", false, "0badc0d"],
    [undefined, null, false, null],
  ])("build %s over stored %s: purge %s, stored %s", (inline, stored, purged, after) => {
    if (stored !== null) localStorage.setItem(COMMIT_HASH_KEY, stored);
    runVersionCheck(client, inline);

    expect(log).toHaveBeenCalledWith("App Versions:", { inline, localStorage: stored, shouldPurge: purged });
    expect(log.mock.calls.some(([m]: unknown[]) => m === "Purging query cache due to version change")).toBe(purged);
    expect(invalidate).toHaveBeenCalledTimes(purged ? 1 : 0);
    if (purged) expect(invalidate).toHaveBeenCalledWith({ refetchType: "all" });
    expect(localStorage.getItem(COMMIT_HASH_KEY)).toBe(after);
  });

  it("logs a failing write and carries on", () => {
    const failure = new Error("quota exceeded");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw failure;
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => runVersionCheck(client, "de17e68")).not.toThrow();
    expect(error).toHaveBeenCalledWith("Failed to update localStorage commitHash", failure);
  });
});

describe("query cache retry rules", () => {
  let error: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    vi.useFakeTimers();
    error = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("retries a query once after 1000 ms, logging both failures", async () => {
    const client = createQueryClient();
    const failure = new Error("boom");
    const queryFn = vi.fn().mockRejectedValue(failure);
    const result = client.fetchQuery({ queryKey: ["getThingReq", "token"], queryFn });
    const settled = result.then(
      () => "resolved",
      (e: unknown) => e,
    );

    await vi.advanceTimersByTimeAsync(0);
    expect(queryFn).toHaveBeenCalledTimes(1);
    expect(error.mock.calls).toEqual([["Query failed #0 Retrying...", failure]]);

    await vi.advanceTimersByTimeAsync(999);
    expect(queryFn).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(1);
    expect(queryFn).toHaveBeenCalledTimes(2);
    expect(error.mock.calls).toEqual([
      ["Query failed #0 Retrying...", failure],
      ["Query failed #1", failure],
    ]);
    await expect(settled).resolves.toBe(failure);
  });

  it("never retries a mutation and logs its failure once", async () => {
    const client = createQueryClient();
    const failure = new Error("nope");
    const mutationFn = vi.fn().mockRejectedValue(failure);
    const observer = new MutationObserver(client, { mutationFn });

    const outcome = observer.mutate(undefined).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(60_000);

    await expect(outcome).resolves.toBe(failure);
    expect(mutationFn).toHaveBeenCalledTimes(1);
    expect(error.mock.calls).toEqual([["Mutation failed #0", failure]]);
  });
});

describe("window return", () => {
  it.each(["focus", "visibilitychange"])("a %s event refetches a watched stale query", async (event) => {
    const client = createQueryClient();
    client.mount();
    const fetcher = vi.fn().mockResolvedValue("list");
    const observer = new QueryObserver(client, { queryKey: ["listAudioItemsReq", "t"], queryFn: fetcher });
    const unsubscribe = observer.subscribe(() => {});
    await vi.waitFor(() => expect(fetcher).toHaveBeenCalledTimes(1));
    await vi.waitFor(() => expect(observer.getCurrentResult().isFetching).toBe(false));
    window.dispatchEvent(new Event(event));
    await vi.waitFor(() => expect(fetcher).toHaveBeenCalledTimes(2));
    unsubscribe();
    client.unmount();
    client.clear();
  });
});
