import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import {
  everyEntryOf,
  paymentDetailsQueryKey,
  subscriptionsQueryKey,
  userSummaryQueryKey,
} from "@/contract/query-keys";
import { logger } from "@/lib/logger";
import { expectShape, get, post } from "@/services/api/request";
import type { PaymentDetailsDTO, SubscriptionSummaryDTO } from "@/contract/records";
import { getMockSubscriptionSummary } from "@/services/dev/mock-subscription-handler";
import { getUserSummaryReq, sendClosingSurvey, type ClosingSurveyValues } from "@/services/user-service";
import { useUserToken, validTokenGuard } from "@/stores/user-store";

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

export const SUBSCRIPTION_STALE_MS = 3600000;

// These reads are only watched inside the signed-in frame, so they do not
// wait for a token; the guard fails them when there is none.
export function subscriptionsQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: subscriptionsQueryKey(token),
    queryFn: () => getSubscriptionsReq(validTokenGuard(token)),
    staleTime: SUBSCRIPTION_STALE_MS,
    retry: false,
  });
}

export function paymentDetailsQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: paymentDetailsQueryKey(token),
    queryFn: () => getPaymentDetailsReq(validTokenGuard(token)),
    staleTime: SUBSCRIPTION_STALE_MS,
    retry: false,
  });
}

export function userSummaryQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: userSummaryQueryKey(token),
    queryFn: () => getUserSummaryReq(validTokenGuard(token)),
    staleTime: SUBSCRIPTION_STALE_MS,
  });
}

export function usePaymentSubscriptionsQuery() {
  const { token } = useUserToken();
  return useQuery(subscriptionsQueryOptions(token));
}

export function usePaymentDetailsQuery() {
  const { token } = useUserToken();
  return useQuery(paymentDetailsQueryOptions(token));
}

export function useUserSummaryQuery() {
  const { token } = useUserToken();
  return useQuery(userSummaryQueryOptions(token));
}

/** Invalid only on the summary's own word: pending, failed or silent counts as valid. */
export function useIsInvalidSubscription(): boolean {
  const { data } = useUserSummaryQuery();
  return data?.metering?.is_active_subscription === false;
}

export function useCancelStripeMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: ClosingSurveyValues) => {
      const token = sendClosingSurvey(values);
      await cancelStripeSubscriptionReq(token);
    },
    // Watched summaries refetch at once; the caller does not wait for them.
    onSuccess: () => {
      void queryClient.invalidateQueries(everyEntryOf("getSubscriptionsReq"));
      void queryClient.invalidateQueries(everyEntryOf("getUserSummaryReq"));
      logger.log("Stripe subscription canceled");
    },
    onError: (error) => logger.error("Cancel stripe subscription failed", error),
  });
}
