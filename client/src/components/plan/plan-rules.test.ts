import type { StripeSubscriptionDTO } from "@/contract/records";
import { expiryMessage, storeOf, storePageUrl, stripePlanDisplay, wholeDaysUntil } from "./plan-rules";

const stripe = (over: Partial<StripeSubscriptionDTO>): StripeSubscriptionDTO => ({
  canceled_date: null,
  default_amount_cents: 13900,
  default_interval: "year",
  default_interval_count: 1,
  has_active_schedule: false,
  status: "active",
  ...over,
});

describe("stripePlanDisplay", () => {
  it.each([
    ["no record", null, "No plan", null, null],
    ["monthly", stripe({ default_interval: "month", default_amount_cents: 999 }), "Monthly plan", "$9.99", null],
    [
      "eleven months",
      stripe({ default_interval: "month", default_interval_count: 11, default_amount_cents: 999 }),
      "11 month plan",
      "$9.99",
      null,
    ],
    ["yearly", stripe({}), "1 year plan", "$139", "$11.58 /month"],
    [
      "two years",
      stripe({ default_interval_count: 2, default_amount_cents: 1250 }),
      "2 year plan",
      "$12.5",
      "$1.04 /month",
    ],
    ["cents kept", stripe({ default_amount_cents: 13999 }), "1 year plan", "$139.99", "$11.67 /month"],
    ["free year", stripe({ default_amount_cents: 0 }), "1 year plan", "$0", null],
    ["a monthly figure that rounds to nothing", stripe({ default_amount_cents: 5 }), "1 year plan", "$0.05", null],
    ["weekly", stripe({ default_interval: "week", default_amount_cents: 300 }), "1 week plan", "$3", null],
    [
      "a scheduled change wins over the amounts",
      stripe({ has_active_schedule: true, default_interval: "month", default_amount_cents: 999 }),
      "5 year plan",
      "$399",
      null,
    ],
  ])("%s", (_name, record, label, price, perMonth) => {
    expect(stripePlanDisplay(record)).toEqual({ label, price, perMonth });
  });
});

describe("days until the plan expires", () => {
  const HOUR = 3_600_000;
  const due = "2024-03-26";
  const dueMs = Date.UTC(2024, 2, 26);
  const original = process.env.TZ;
  afterEach(() => {
    process.env.TZ = original;
  });

  describe.each(["UTC", "America/Los_Angeles", "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago"])(
    "in %s",
    (zone) => {
      it.each([
        [12 * 24 * HOUR + 5 * HOUR, "Your current plan will expire in 12 days."],
        [24 * HOUR, "Your current plan will expire in 1 days."],
        [24 * HOUR - 1, "Your current plan will expire soon."],
        [10 * HOUR, "Your current plan will expire soon."],
        [0, "Your current plan will expire soon."],
        [-3 * 24 * HOUR, "Your current plan will expire soon."],
      ])("%d ms before the date", (before, text) => {
        process.env.TZ = zone;
        expect(expiryMessage(wholeDaysUntil(due, dueMs - before))).toBe(text);
      });
    },
  );

  it.each([undefined, "", "someday"])("an unknown date %j reads soon", (date) => {
    expect(wholeDaysUntil(date, Date.now())).toBeNull();
    expect(expiryMessage(wholeDaysUntil(date, Date.now()))).toBe("Your current plan will expire soon.");
  });

  it("a date with its own offset counts from that instant", () => {
    expect(wholeDaysUntil("2024-03-26T00:00:00-08:00", dueMs)).toBe(0);
    expect(wholeDaysUntil("2024-03-27T08:00:00-08:00", dueMs)).toBe(1);
  });
});

describe("storeOf", () => {
  it.each([
    ["https://apps.apple.com/account/subscriptions", "apple"],
    ["https://play.google.com/store/account/subscriptions", "google"],
    ["https://example.com/APPLE", "google"],
  ])("%s → %s", (url, store) => {
    expect(storeOf(url)).toBe(store);
  });
});

describe("storePageUrl", () => {
  it.each([
    ["https://apps.apple.com/account/subscriptions", "https://apps.apple.com/account/subscriptions"],
    ["http://play.google.com/x", "http://play.google.com/x"],
    ["javascript:alert(1)", null],
    [" JavaScript:alert(1)", null],
    ["data:text/html,<p>x</p>", null],
    ["/relative/page", null],
    ["", null],
    [null, null],
  ])("%j → %j", (url, expected) => {
    expect(storePageUrl(url)).toBe(expected);
  });
});
