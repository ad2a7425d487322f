import { act, renderHook, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { logger } from "@/lib/logger";
import {
  initialsFor,
  useNameAndEmail,
  usePatchUserProfileMutation,
  useUpdateUserPreferencesMutation,
  useUserPreferencesQuery,
} from "@/services/user-service";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, useMswServer } from "@/test/msw/server";
import { newTestQueryClient, wrapperFor } from "@/test/query";
import { TEST_USER } from "@/test/render-view";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const server = useMswServer();

beforeEach(() => {
  localStorage.clear();
  useUserStore.setState({ user: TEST_USER });
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("initials", () => {
  it.each([
    ["ada", "x@y.z", "AD"],
    [undefined, "bob@example.com", "BO"],
    [undefined, undefined, "SO"],
    ["Émile Zola", undefined, "ÉM"],
  ])("name %o, e-mail %o → %s", (fullName, email, letters) => {
    expect(initialsFor(fullName, email)).toBe(letters);
  });

  it.each([
    [{ first_name: "ada" }, "ada", "AD"],
    [{ first_name: "Ada", last_name: "Lovelace" }, "Ada Lovelace", "AD"],
    [{ last_name: "Lovelace" }, "Lovelace", "LO"],
    [{}, undefined, "BO"],
  ])("profile %o gives fullName %o and %s", async (profile, fullName, letters) => {
    server.use(http.get(backendUrl("/user/profile"), () => HttpResponse.json({ data: profile })));
    const { result } = renderHook(() => useNameAndEmail(), { wrapper: wrapperFor(newTestQueryClient()) });
    await waitFor(() => expect(result.current.letters).toBe(letters));
    expect(result.current.fullName).toBe(fullName);
    expect(result.current.email).toBe(TEST_USER.email);
  });
});

describe("cached updates", () => {
  it("merges a voice change, keeps the capture length, then takes the refetched record", async () => {
    let served = { voice: "AMY", audio_note_capture: "paragraph" };
    server.use(
      http.get(backendUrl("/user/preferences"), () => HttpResponse.json(served)),
      http.post(backendUrl("/user/preferences"), () => HttpResponse.json({ data: { voice: "DAN" } })),
    );
    const queryClient = newTestQueryClient();
    const { result } = renderHook(
      () => ({ query: useUserPreferencesQuery(), mutation: useUpdateUserPreferencesMutation() }),
      { wrapper: wrapperFor(queryClient) },
    );
    await waitFor(() => expect(result.current.query.data?.voice).toBe("AMY"));
    served = { voice: "DAN", audio_note_capture: "sentence" };
    const seenInCache: unknown[] = [];
    const unsubscribe = queryClient.getQueryCache().subscribe(() => {
      seenInCache.push(queryClient.getQueryData(["getUserPreferencesReq", "tok"]));
    });
    await act(() => result.current.mutation.mutateAsync({ voice: "DAN" }));
    unsubscribe();
    expect(seenInCache).toContainEqual({ voice: "DAN", audio_note_capture: "paragraph" });
    await waitFor(() => expect(result.current.query.data).toEqual({ voice: "DAN", audio_note_capture: "sentence" }));
    expect(logger.log).toHaveBeenCalledWith("Successfully updated user preferences", { voice: "DAN" });
  });

  it("leaves the cached profile untouched when the update fails", async () => {
    server.use(
      http.patch(backendUrl("/user/profile"), () =>
        HttpResponse.json({ error_reason: "x", error_type: "y" }, { status: 500 }),
      ),
    );
    const queryClient = newTestQueryClient();
    queryClient.setQueryData(["getUserProfileReq", "tok"], { data: { first_name: "Bob" } });
    const { result } = renderHook(() => usePatchUserProfileMutation(), { wrapper: wrapperFor(queryClient) });
    await act(() => result.current.mutateAsync({ first_name: "Robert" }).catch(() => {}));
    expect(queryClient.getQueryData(["getUserProfileReq", "tok"])).toEqual({ data: { first_name: "Bob" } });
    expect(logger.error).toHaveBeenCalled();
  });

  it("fails without a token before any call", async () => {
    useUserStore.setState({ user: null });
    const { result } = renderHook(() => usePatchUserProfileMutation(), { wrapper: wrapperFor(newTestQueryClient()) });
    await expect(act(() => result.current.mutateAsync({ first_name: "X" }))).rejects.toThrow("User not logged in");
  });
});
