import { useMutation } from "@tanstack/react-query";
import { logger } from "@/lib/logger";
import { identifyLogUser } from "@/services/analytics-service";
import { post, expectShape } from "@/services/api/request";
import { LoginDTOSchema, type LoginDTO } from "@/contract/records";
import { useUserStore, type User } from "@/stores/user-store";

export async function loginReq(email: string, password: string): Promise<LoginDTO> {
  const answer = await post({ path: "/user/login", payload: { email, password } });
  return expectShape(LoginDTOSchema, answer, "POST /user/login");
}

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
