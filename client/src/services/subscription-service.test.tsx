import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactNode } from "react";
import { logger } from "@/lib/logger";
import { useCancelStripeMutation, useIsInvalidSubscription } from "@/services/subscription-service";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { newTestQueryClient } from "@/test/query";
import { useSignedInTests } from "@/test/render-view";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

const server = useMswServer();
const seen = recordRequests(server);

const wrapperWith =
  (client = newTestQueryClient()) =>
  ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

useSignedInTests();

describe("useIsInvalidSubscription", () => {
  it.each([
    [
      "inactive",
      () =>
        HttpResponse.json({
          email: "e",
          id: "i",
          metering: { is_active_subscription: false },
          onboarding: { is_complete: true },
        }),
      true,
    ],
    [
      "active",
      () =>
        HttpResponse.json({
          email: "e",
          id: "i",
          metering: { is_active_subscription: true },
          onboarding: { is_complete: true },
        }),
      false,
    ],
    ["failed", () => HttpResponse.json({ error_reason: "x", error_type: "y" }, { status: 500 }), false],
    [
      "without the field",
      () =>
        HttpResponse.json({
          email: "e",
          id: "i",
          metering: {},
          onboarding: { is_complete: true },
        }),
      false,
    ],
  ])("a summary that is %s → %s", async (_name, answer, invalid) => {
    server.use(http.get(backendUrl("/user/summary"), answer));
    const client = newTestQueryClient();
    const { result } = renderHook(() => useIsInvalidSubscription(), {
      wrapper: wrapperWith(client),
    });
    expect(result.current).toBe(false);
    await waitFor(() => expect(client.getQueryState(["getUserSummaryReq", "tok"])?.status).not.toBe("pending"));
    expect(result.current).toBe(invalid);
  });
});

describe("useCancelStripeMutation", () => {
  it("without a signed-in e-mail fails at once and sends nothing", async () => {
    useUserStore.setState({
      user: { email: "", token: "tok", rssUrl: "", userId: "u1" },
    });
    const { result } = renderHook(() => useCancelStripeMutation(), {
      wrapper: wrapperWith(),
    });
    await act(() =>
      expect(result.current.mutateAsync({ cancelReason: "", likedFeatures: "" })).rejects.toThrow("User not logged in"),
    );
    expect(seen).toHaveLength(0);
  });

  it("cancels although the survey fails, and marks the summaries stale", async () => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), () =>
        HttpResponse.json({ error_reason: "x", error_type: "y" }, { status: 500 }),
      ),
      http.post(backendUrl("/stripe/cancel-subscription"), () => HttpResponse.json({})),
    );
    const client = newTestQueryClient();
    client.setQueryData(["getSubscriptionsReq", "tok"], {
      stripe_subscription: null,
      revenue_cat_subscription: null,
    });
    client.setQueryData(["getUserSummaryReq", "other"], { email: "e" });
    client.setQueryData(["getPaymentDetailsReq", "tok"], { status: "failed" });
    const { result } = renderHook(() => useCancelStripeMutation(), {
      wrapper: wrapperWith(client),
    });
    await act(() => result.current.mutateAsync({ cancelReason: "why", likedFeatures: "" }));
    expect(seen.map((r) => new URL(r.url).pathname)).toEqual([
      "/user/post-cancel-survey",
      "/stripe/cancel-subscription",
    ]);
    expect(client.getQueryState(["getSubscriptionsReq", "tok"])?.isInvalidated).toBe(true);
    expect(client.getQueryState(["getUserSummaryReq", "other"])?.isInvalidated).toBe(true);
    expect(client.getQueryState(["getPaymentDetailsReq", "tok"])?.isInvalidated).toBe(false);
    expect(logger.log).toHaveBeenCalledWith("Stripe subscription canceled");
  });

  it("a failed cancellation touches no cached data", async () => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), () => HttpResponse.json({})),
      http.post(backendUrl("/stripe/cancel-subscription"), () =>
        HttpResponse.json({ error_reason: "x", error_type: "y" }, { status: 500 }),
      ),
    );
    const client = newTestQueryClient();
    client.setQueryData(["getSubscriptionsReq", "tok"], {
      stripe_subscription: null,
      revenue_cat_subscription: null,
    });
    const { result } = renderHook(() => useCancelStripeMutation(), {
      wrapper: wrapperWith(client),
    });
    await act(() => expect(result.current.mutateAsync({ cancelReason: "", likedFeatures: "" })).rejects.toThrow());
    expect(client.getQueryState(["getSubscriptionsReq", "tok"])?.isInvalidated).toBe(false);
    expect(logger.error).toHaveBeenCalled();
  });
});
