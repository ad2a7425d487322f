import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { RevenueCatSubscriptionDTO, StripeSubscriptionDTO } from "@/contract/records";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { renderView, useSignedInTests } from "@/test/render-view";
import { PlanPage } from "./plan-page";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

// Whole views over a mock service: slow on a busy machine, not a speed check.
vi.setConfig({ testTimeout: 30_000 });

const server = useMswServer();
const seen = recordRequests(server);

const DAY = 86_400_000;
const HOUR = 3_600_000;
// Twelve days and five hours before the first of January 2031, in UTC.
const NOW = Date.UTC(2031, 0, 1) - 12 * DAY - 5 * HOUR;

const stripe = (status: string): StripeSubscriptionDTO => ({
  canceled_date: null,
  default_amount_cents: 13900,
  default_interval: "year",
  default_interval_count: 1,
  has_active_schedule: false,
  status,
});
const store = (url: string | null, status = "active"): RevenueCatSubscriptionDTO => ({
  canceled_date: null,
  management_url: url,
  next_payment_date: "2031-02-20",
  product: { default_amount_cents: 999, default_interval: "month", default_interval_count: 1, id: "p" },
  status,
});

interface Served {
  stripe?: StripeSubscriptionDTO | null;
  mobile?: RevenueCatSubscriptionDTO | null;
  active?: boolean;
  next?: string | null;
}

function serve({ stripe = null, mobile = null, active = true, next = "2031-01-01" }: Served) {
  let summary = { stripe_subscription: stripe, revenue_cat_subscription: mobile };
  server.use(
    http.get(backendUrl("/payment/subscriptions"), () => HttpResponse.json(summary)),
    http.get(backendUrl("/money/getPaymentDetails"), () =>
      HttpResponse.json(next ? { status: "success", nextPaymentDate: next } : { status: "failed" }),
    ),
    http.get(backendUrl("/user/summary"), () =>
      HttpResponse.json({
        email: "a@b.c",
        id: "u1",
        metering: { is_active_subscription: active },
        onboarding: { is_complete: true },
      }),
    ),
    http.post(backendUrl("/user/post-cancel-survey"), () => HttpResponse.json({})),
    http.post(backendUrl("/stripe/cancel-subscription"), () => {
      summary = { ...summary, stripe_subscription: { ...summary.stripe_subscription!, status: "canceled" } };
      return HttpResponse.json({});
    }),
  );
}

useSignedInTests();
beforeEach(() => vi.useFakeTimers({ toFake: ["Date"], now: NOW }));
afterEach(() => vi.useRealTimers());

const plan = () => screen.getByRole("region", { name: "Your plan" });
const cancelButton = () => screen.queryByRole("button", { name: "Cancel Subscription" });
const warning = () => screen.queryByText(/Your current plan will expire/);

describe("plan page", () => {
  it("without any subscription shows No plan and nothing to cancel or warn about", async () => {
    serve({});
    renderView(() => <PlanPage />);
    expect(await screen.findByText("No plan")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Plan" })).toBeInTheDocument();
    expect(cancelButton()).toBeNull();
    expect(warning()).toBeNull();
    expect(screen.queryByText("Your mobile plan")).toBeNull();
    await waitFor(() => expect(within(plan()).getByText("NA")).toBeInTheDocument());
  });

  it("a store-only subscriber sees the store card, not the web card", async () => {
    serve({ mobile: store("https://apps.apple.com/account/subscriptions") });
    renderView(() => <PlanPage />);
    expect(await screen.findByText("Monthly plan")).toBeInTheDocument();
    expect(screen.queryByText("No plan")).toBeNull();
    expect(screen.queryByText("Your mobile plan")).toBeNull();
    expect(screen.getByText("Apple Store")).toBeInTheDocument();
    expect(screen.getByText("You linked your payment via an apple device")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Manage Subscription" })).toHaveAttribute(
      "href",
      "https://apps.apple.com/account/subscriptions",
    );
    expect(screen.queryByText(/mobile subscription and a web app subscription/)).toBeNull();
  });

  it.each([
    ["a google store page", "https://play.google.com/store/account", "Google Play Store"],
    ["no store page", null, null],
    ["a script address", "javascript:alert(1)", null],
  ])("web and store subscriptions together, %s", async (_name, url, storeName) => {
    serve({ stripe: stripe("active"), mobile: store(url) });
    renderView(() => <PlanPage />);
    expect(await screen.findByText("Your mobile plan")).toBeInTheDocument();
    expect(screen.getByText("1 year plan")).toBeInTheDocument();
    expect(screen.getByText("$11.58 /month")).toBeInTheDocument();
    if (storeName) {
      expect(screen.getByText(storeName)).toBeInTheDocument();
      expect(screen.getByText(/mobile subscription and a web app subscription/)).toBeInTheDocument();
    } else {
      expect(screen.queryByRole("link", { name: "Manage Subscription" })).toBeNull();
    }
  });

  it.each([
    ["12 days and 5 hours away", { next: "2031-01-01", active: true }, "in 12 days."],
    ["5 hours away", { next: "2030-12-20", active: true }, "soon."],
    ["unknown", { next: null, active: true }, "soon."],
    ["with the subscription already invalid", { next: "2031-01-01", active: false }, null],
  ])("a cancelled web plan whose end is %s", async (_name, served, expected) => {
    serve({ stripe: stripe("canceled"), ...served });
    const { queryClient } = renderView(() => <PlanPage />);
    expect(await screen.findByText("canceled")).toBeInTheDocument();
    await waitFor(() => expect(queryClient.getQueryState(["getUserSummaryReq", "tok"])?.status).toBe("success"));
    await waitFor(() => expect(queryClient.getQueryState(["getPaymentDetailsReq", "tok"])?.status).toBe("success"));
    expect(cancelButton()).toBeNull();
    if (expected) expect(warning()).toHaveTextContent(`Your current plan will expire ${expected}`);
    else expect(warning()).toBeNull();
  });

  it("cancelling sends the survey first, cancels, and the page shows the cancelled plan", async () => {
    serve({ stripe: stripe("active"), next: "2031-01-20" });
    renderView(() => <PlanPage />);
    await waitFor(() => expect(within(plan()).getByText("2031-01-20")).toBeInTheDocument());
    fireEvent.click(cancelButton()!);
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByRole("heading", { name: "Why are you canceling?" })).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel subscription" }));

    expect(await screen.findByText("Subscription canceled")).toBeInTheDocument();
    // The refreshed summary removes the button; the confirmation stays.
    await waitFor(() => expect(cancelButton()).toBeNull());
    expect(within(dialog).getByRole("heading", { name: "Your subscription has been canceled" })).toBeInTheDocument();
    const writes = seen.filter((request) => request.method === "POST").map((request) => new URL(request.url).pathname);
    expect(writes).toEqual(["/user/post-cancel-survey", "/stripe/cancel-subscription"]);
    const survey = await seen
      .find((request) => request.url.endsWith("/user/post-cancel-survey"))!
      .clone()
      .json();
    expect(survey).toEqual({
      data: { email: "bob@example.com", is_user_deleted: false, user_cancel_reason: "", user_liked_features: "" },
    });

    fireEvent.click(within(dialog).getByRole("button", { name: "Back to Home" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(within(plan()).getByText("NA")).toBeInTheDocument();
    expect(warning()).toHaveTextContent("Your current plan will expire in 31 days.");
  });

  it("a failed cancellation keeps the reason and the plan", async () => {
    serve({ stripe: stripe("active") });
    server.use(
      http.post(backendUrl("/stripe/cancel-subscription"), () =>
        HttpResponse.json({ error_reason: "Payment provider down", error_type: "X" }, { status: 502 }),
      ),
    );
    renderView(() => <PlanPage />);
    fireEvent.click(await screen.findByRole("button", { name: "Cancel Subscription" }));
    const dialog = await screen.findByRole("dialog");
    fireEvent.change(within(dialog).getByRole("textbox"), { target: { value: "Too quiet" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel subscription" }));
    expect(await screen.findByText("Error canceling, please contact support")).toBeInTheDocument();
    expect(within(dialog).getByRole("textbox")).toHaveValue("Too quiet");
    expect(within(dialog).getByRole("heading", { name: "Why are you canceling?" })).toBeInTheDocument();

    fireEvent.click(within(dialog).getByRole("button", { name: "Nevermind" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(cancelButton()!);
    expect(within(await screen.findByRole("dialog")).getByRole("textbox")).toHaveValue("");
  });
});
