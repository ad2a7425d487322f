import { z } from "zod";
import { expectShape, get, post } from "@/services/api/request";
import type { PaymentDetailsDTO, SubscriptionSummaryDTO } from "@/services/api/records";
import { getMockSubscriptionSummary } from "@/services/dev/mock-subscription-handler";

export async function getSubscriptionsReq(token: string): Promise<SubscriptionSummaryDTO> {
  const mock = await getMockSubscriptionSummary();
  if (mock) return mock;
  const answer = await get({ path: "/payment/subscriptions", token });
  return expectShape(
    z
      .object({
        stripe_subscription: z.object({}).passthrough().nullable(),
        revenue_cat_subscription: z.object({}).passthrough().nullable(),
      })
      .passthrough(),
    answer,
    "GET /payment/subscriptions",
  ) as unknown as SubscriptionSummaryDTO;
}

export async function getPaymentDetailsReq(token: string): Promise<PaymentDetailsDTO> {
  const answer = await get({ path: "/money/getPaymentDetails", token });
  return expectShape(
    z.discriminatedUnion("status", [
      z.object({ status: z.literal("success"), nextPaymentDate: z.string() }),
      z.object({ status: z.literal("failed") }),
    ]),
    answer,
    "GET /money/getPaymentDetails",
  );
}

export async function cancelStripeSubscriptionReq(token: string): Promise<void> {
  await post({ path: "/stripe/cancel-subscription", token });
}
