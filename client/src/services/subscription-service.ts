import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { logger } from "@/lib/logger";
import {
  cancelStripeSubscriptionReq,
  getPaymentDetailsReq,
  getSubscriptionsReq,
  getUserSummaryReq,
  postCancelSurveyReq,
} from "@/services/api-service";
import { useUserStore, useUserToken, validTokenGuard } from "@/stores/user-store";

export const SUBSCRIPTION_STALE_MS = 3600000;

// These reads are only watched inside the signed-in frame, so they do not
// wait for a token; the guard fails them when there is none.
export function subscriptionsQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: ["getSubscriptionsReq", token],
    queryFn: () => getSubscriptionsReq(validTokenGuard(token)),
    staleTime: SUBSCRIPTION_STALE_MS,
    retry: false,
  });
}

export function paymentDetailsQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: ["getPaymentDetailsReq", token],
    queryFn: () => getPaymentDetailsReq(validTokenGuard(token)),
    staleTime: SUBSCRIPTION_STALE_MS,
    retry: false,
  });
}

export function userSummaryQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: ["getUserSummaryReq", token],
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

export interface CancelValues {
  cancelReason: string;
  likedFeatures: string;
}

/**
 * The signed-in user's token and e-mail, the closing survey sent in the
 * background (its outcome never stops what follows).
 */
export function sendClosingSurvey({ cancelReason, likedFeatures }: CancelValues): string {
  const user = useUserStore.getState().user;
  const token = user?.token;
  const email = user?.email;
  if (!token || !email) throw new Error("User not logged in");
  postCancelSurveyReq(token, {
    email,
    is_user_deleted: false,
    user_cancel_reason: cancelReason,
    user_liked_features: likedFeatures,
  }).catch((error: unknown) => logger.warn("Cancel survey failed", error));
  return token;
}

export function useCancelStripeMutation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: CancelValues) => {
      const token = sendClosingSurvey(values);
      await cancelStripeSubscriptionReq(token);
    },
    // Watched summaries refetch at once; the caller does not wait for them.
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: ["getSubscriptionsReq"] });
      void queryClient.invalidateQueries({ queryKey: ["getUserSummaryReq"] });
      logger.log("Stripe subscription canceled");
    },
    onError: (error) => logger.error("Cancel stripe subscription failed", error),
  });
}
