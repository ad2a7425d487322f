import type { StripeSubscriptionDTO } from "@/contract/records";

export const CANCELED_STATUS = "canceled";

/** Only "canceled" stops a subscription; trialing, active and the rest count as running. */
export function isCanceled(status: string | undefined | null): boolean {
  return status === CANCELED_STATUS;
}

export function planLabel(count: number, interval: string): string {
  const label = `${count} ${interval} plan`;
  return label === "1 month plan" ? "Monthly plan" : label;
}

/** Whole cents to dollars in the shortest decimal form: 13900 → "$139", 1250 → "$12.5". */
export function formatDollars(cents: number): string {
  return `$${cents / 100}`;
}

/** The per-month line of a yearly price, or null when there is none to show. */
export function perMonthPrice(cents: number, interval: string): string | null {
  if (interval !== "year") return null;
  const monthly = Math.round(cents / 12) / 100;
  if (monthly === 0) return null;
  return `$${monthly.toFixed(2)} /month`;
}

export interface PlanDisplay {
  label: string;
  price: string | null;
  perMonth: string | null;
}

export const NO_PLAN: PlanDisplay = { label: "No plan", price: null, perMonth: null };

// A scheduled change only exists for the move to the five-year plan, whose
// amounts the record does not carry yet.
const FIVE_YEAR_PLAN: PlanDisplay = { label: "5 year plan", price: "$399", perMonth: null };

export function stripePlanDisplay(record: StripeSubscriptionDTO | null | undefined): PlanDisplay {
  if (!record) return NO_PLAN;
  if (record.has_active_schedule) return FIVE_YEAR_PLAN;
  return {
    label: planLabel(record.default_interval_count, record.default_interval),
    price: formatDollars(record.default_amount_cents),
    perMonth: perMonthPrice(record.default_amount_cents, record.default_interval),
  };
}

export const DAY_MS = 86_400_000;

/**
 * Whole days from `nowMs` to the start of `date` (a part day not counted).
 * The service writes payment dates as UTC calendar dates, so the count is the
 * same in every time zone. Null when the date cannot be read.
 */
export function wholeDaysUntil(date: string | undefined, nowMs: number): number | null {
  if (!date) return null;
  const at = Date.parse(date);
  if (Number.isNaN(at)) return null;
  return Math.floor((at - nowMs) / DAY_MS);
}

/** A date already past reads "soon" as well: the plan ends with the next check. */
export function expiryMessage(days: number | null): string {
  return days !== null && days > 0
    ? `Your current plan will expire in ${days} days.`
    : "Your current plan will expire soon.";
}

export type Store = "apple" | "google";

export function storeOf(managementUrl: string): Store {
  return managementUrl.includes("apple") ? "apple" : "google";
}

/**
 * The store page address as a link target, or null: it comes from outside,
 * so only web addresses are followed (a "javascript:" address would run).
 */
export function storePageUrl(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    const { protocol } = new URL(url);
    return protocol === "https:" || protocol === "http:" ? url : null;
  } catch {
    return null;
  }
}
