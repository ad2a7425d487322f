import { useMutation } from "@tanstack/react-query";
import { logger } from "@/lib/logger";
import { identifyLogUser } from "@/services/analytics-service";
import { deleteAccountReq, loginReq, postCancelSurveyReq, type LoginDTO } from "@/services/api-service";
import { useUserStore, type User } from "@/stores/user-store";

export interface LoginValues {
  email: string;
  password: string;
}

/** The signed-in user record kept from a sign-in answer. */
export function userFromLogin(answer: LoginDTO): User {
  return { email: answer.email, token: answer.Authorization, rssUrl: answer.podcastURL, userId: answer._id };
}

export function useLoginMutation() {
  const login = useUserStore((state) => state.login);
  return useMutation({
    mutationFn: ({ email, password }: LoginValues) => loginReq(email, password),
    onSuccess: (answer) => {
      logger.log("Login successful");
      login(userFromLogin(answer));
      identifyLogUser(answer._id, answer.email);
    },
    // The answer carries the token, so only the error is logged.
    onError: (error) => logger.error("Login failed", error),
  });
}

export interface DeleteAccountValues {
  cancelReason: string;
  likedFeatures: string;
}

/**
 * Sends the closing survey without waiting for it (its failure does not stop
 * the deletion), then deletes the account.
 */
export async function deleteAccount({ cancelReason, likedFeatures }: DeleteAccountValues): Promise<void> {
  const user = useUserStore.getState().user;
  const token = user?.token;
  const email = user?.email;
  if (!token || !email) throw new Error("User not logged in");
  postCancelSurveyReq(token, {
    email,
    is_user_deleted: false,
    user_cancel_reason: cancelReason,
    user_liked_features: likedFeatures,
  }).catch(() => {});
  await deleteAccountReq(token);
}
