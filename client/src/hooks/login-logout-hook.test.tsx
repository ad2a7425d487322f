import type { QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { getDefaultStore } from "jotai";
import { http, HttpResponse } from "msw";
import { useDeleteAccountMutation, useLogoutAndClearCache } from "@/hooks/login-logout-hook";
import { audioPlayer } from "@/lib/audio-player";
import { logger } from "@/lib/logger";
import type { AudioConversionDTO, AudioItemDTO } from "@/contract/records";
import { sessionConversionHistoryAtom } from "@/services/file-upload-service";
import { useAudioStore } from "@/stores/audio-store";
import { hideExtensionTipAtom } from "@/stores/hide-extension-tip-atom";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { newTestQueryClient, wrapperFor } from "@/test/query";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const server = useMswServer();
const seen = recordRequests(server);
const ada = { email: "ada@example.com", token: "tok", rssUrl: "", userId: "u1" };
const conversion = { id: "c1" } as AudioConversionDTO;
const item = { audioConversionID: "c1", audioConversion: { chapters: null } } as unknown as AudioItemDTO;

function setup() {
  const queryClient = newTestQueryClient();
  queryClient.setQueryData(["listAudioItemsReq", "tok"], { data: [item] });
  queryClient.setQueryData(["getUserProfileReq", "tok"], { data: { first_name: "Ada" } });
  const wrapper = wrapperFor(queryClient);
  return { queryClient, wrapper };
}

let stop: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  localStorage.clear();
  useUserStore.getState().login(ada);
  getDefaultStore().set(sessionConversionHistoryAtom, [conversion]);
  getDefaultStore().set(hideExtensionTipAtom, true);
  useAudioStore.setState({ audioItem: item, chapter: undefined });
  stop = vi.spyOn(audioPlayer, "stop").mockImplementation(() => {});
  vi.spyOn(logger, "log").mockImplementation(() => {});
  vi.spyOn(logger, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

function expectSignedOutEverywhere(queryClient: QueryClient) {
  expect(stop).toHaveBeenCalled();
  expect(useUserStore.getState().user).toBeNull();
  expect(JSON.parse(localStorage.getItem("user-storage")!)).toEqual({ state: { user: null }, version: 0 });
  expect(getDefaultStore().get(sessionConversionHistoryAtom)).toEqual([]);
  expect(localStorage.getItem("sessionConversionHistoryAtom")).toBe("[]");
  expect(getDefaultStore().get(hideExtensionTipAtom)).toBe(false);
  expect(useAudioStore.getState().audioItem).toBeUndefined();
  expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
}

it("signs out: player, store, history, extension tip, current audio and cache", () => {
  const { queryClient, wrapper } = setup();
  const { result } = renderHook(() => useLogoutAndClearCache(), { wrapper });
  act(() => result.current());
  expectSignedOutEverywhere(queryClient);
});

describe("account deletion", () => {
  it.each([
    ["the survey succeeds", () => new HttpResponse(null, { status: 204 })],
    ["the survey fails", () => HttpResponse.json({ error_reason: "x", error_type: "y" }, { status: 500 })],
  ])("deletes and signs out when %s", async (_name, surveyReply) => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), surveyReply),
      http.post(backendUrl("/user/deleteUser"), () => new HttpResponse(null, { status: 204 })),
    );
    const { queryClient, wrapper } = setup();
    const { result } = renderHook(() => useDeleteAccountMutation(), { wrapper });
    await act(() => result.current.mutateAsync({ cancelReason: "too pricey", likedFeatures: "voices" }));
    const survey = seen.find((r) => r.url.endsWith("/user/post-cancel-survey"))!;
    expect(await survey.json()).toEqual({
      data: {
        email: "ada@example.com",
        is_user_deleted: false,
        user_cancel_reason: "too pricey",
        user_liked_features: "voices",
      },
    });
    expect(logger.log).toHaveBeenCalledWith("Delete account successful");
    expectSignedOutEverywhere(queryClient);
  });

  it("keeps the user signed in when the deletion fails", async () => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), () => new HttpResponse(null, { status: 204 })),
      http.post(backendUrl("/user/deleteUser"), () =>
        HttpResponse.json({ error_reason: "no", error_type: "x" }, { status: 500 }),
      ),
    );
    const { wrapper } = setup();
    const { result } = renderHook(() => useDeleteAccountMutation(), { wrapper });
    act(() => result.current.mutate({ cancelReason: "r", likedFeatures: "f" }));
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(useUserStore.getState().user).toEqual(ada);
    expect(stop).not.toHaveBeenCalled();
  });

  it("fails before any call without a signed-in user", async () => {
    useUserStore.getState().logout();
    const { wrapper } = setup();
    const { result } = renderHook(() => useDeleteAccountMutation(), { wrapper });
    await expect(act(() => result.current.mutateAsync({ cancelReason: "r", likedFeatures: "f" }))).rejects.toThrow(
      "User not logged in",
    );
    expect(seen).toHaveLength(0);
  });
});
