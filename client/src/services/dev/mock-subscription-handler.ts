import { create } from "zustand";
import { STORE_MANAGEMENT_URL, STRIPE_FIVE_YEAR_PRICE_ID, STRIPE_ONE_YEAR_PRICE_ID } from "@/lib/env";
import type { RevenueCatSubscriptionDTO, StripeSubscriptionDTO, SubscriptionSummaryDTO } from "@/contract/records";
import { useFeatureFlagStore } from "@/stores/feature-flag-store";

// Canned subscription summaries for trying the plan views without a billing
// back end: switched on by a feature flag, picked in the flags dialog.

export const POSSIBLE_MOCKS = [
  "mock_disabled",
  "no_sub",
  "stripe1yr",
  "stripe5y",
  "stripe1yrCanceled",
  "stripe5yrCanceled",
  "rc1yr",
  "rc1yrCanceled",
  "stripe1yrAndRc1yr",
  "stripe1yrAndRc1yrStripeCanceled",
  "stripe1yrAndRc1yrRCCanceled",
  "stripe1yrAndRc1yrBothCanceled",
] as const;

export type MockSubscriptionName = (typeof POSSIBLE_MOCKS)[number];

/** Leaves `price_id` out when the plan's price id is not configured. */
function withPriceId(record: Omit<StripeSubscriptionDTO, "price_id">, priceId: string | undefined) {
  return priceId === undefined ? { ...record } : { ...record, price_id: priceId };
}

const stripeBase: StripeSubscriptionDTO = withPriceId(
  {
    canceled_date: null,
    default_amount_cents: 13900,
    default_interval: "year",
    default_interval_count: 1,
    has_active_schedule: false,
    status: "trialing",
  },
  STRIPE_ONE_YEAR_PRICE_ID,
);

const stripeCanceled: StripeSubscriptionDTO = {
  ...stripeBase,
  status: "canceled",
  canceled_date: "2024-03-26",
};

function fiveYear(record: StripeSubscriptionDTO): StripeSubscriptionDTO {
  const { price_id: _oneYear, ...rest } = record;
  void _oneYear;
  return withPriceId({ ...rest, has_active_schedule: true }, STRIPE_FIVE_YEAR_PRICE_ID);
}

const storeBase: RevenueCatSubscriptionDTO = {
  canceled_date: null,
  management_url: STORE_MANAGEMENT_URL,
  next_payment_date: "2024-02-20",
  product: {
    default_amount_cents: 13999,
    default_interval: "year",
    default_interval_count: 1,
    id: "v3_sonvera_13999_1y_2w0",
  },
  status: "trialing",
};

const storeCanceled: RevenueCatSubscriptionDTO = {
  ...storeBase,
  status: "canceled",
  canceled_date: "2024-03-26",
  management_url: null,
};

const summary = (
  stripe: StripeSubscriptionDTO | null,
  store: RevenueCatSubscriptionDTO | null,
): SubscriptionSummaryDTO => ({ stripe_subscription: stripe, revenue_cat_subscription: store });

export const mockSubscriptionSummaryResponses: Record<MockSubscriptionName, SubscriptionSummaryDTO> = {
  mock_disabled: summary(null, null),
  no_sub: summary(null, null),
  stripe1yr: summary(stripeBase, null),
  stripe5y: summary(fiveYear(stripeBase), null),
  stripe1yrCanceled: summary(stripeCanceled, null),
  stripe5yrCanceled: summary(fiveYear(stripeCanceled), null),
  rc1yr: summary(null, storeBase),
  rc1yrCanceled: summary(null, storeCanceled),
  stripe1yrAndRc1yr: summary(stripeBase, storeBase),
  stripe1yrAndRc1yrStripeCanceled: summary(stripeCanceled, storeBase),
  stripe1yrAndRc1yrRCCanceled: summary(stripeBase, storeCanceled),
  stripe1yrAndRc1yrBothCanceled: summary(stripeCanceled, storeCanceled),
};

interface MockSubState {
  chosenMock: MockSubscriptionName;
  setChosenMock: (name: MockSubscriptionName) => void;
  possibleMocks: readonly MockSubscriptionName[];
}

/** In memory only: every start begins with the canned answers off. */
export const useMockSubStore = create<MockSubState>()((set) => ({
  chosenMock: "mock_disabled",
  setChosenMock: (chosenMock) => set({ chosenMock }),
  possibleMocks: POSSIBLE_MOCKS,
}));

export const MOCK_SUBSCRIPTION_DELAY_MS = 100;

/**
 * The canned summary to hand back instead of calling the service, after the
 * usual short wait; nothing when the canned answers are off.
 */
export async function getMockSubscriptionSummary(): Promise<SubscriptionSummaryDTO | undefined> {
  const enabled = useFeatureFlagStore.getState().flags.MOCK_SUBSCRIPTION_ENDPOINT;
  const chosen = useMockSubStore.getState().chosenMock;
  if (!enabled || chosen === "mock_disabled") return undefined;
  await new Promise((resolve) => setTimeout(resolve, MOCK_SUBSCRIPTION_DELAY_MS));
  return structuredClone(mockSubscriptionSummaryResponses[chosen]);
}
