import { zodResolver } from "@hookform/resolvers/zod";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRouter, useRouterState } from "@tanstack/react-router";
import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { useForm } from "react-hook-form";
import { z } from "zod";
import { audioPlayer } from "@/lib/audio-player";
import { logger } from "@/lib/logger";
import { useLoginMutation } from "@/services/auth-service";
import { sessionConversionHistoryAtom } from "@/services/file-upload-service";
import { deleteAccount, type DeleteAccountValues } from "@/services/user-service";
import { useAudioStore } from "@/stores/audio-store";
import { hideExtensionTipAtom } from "@/stores/hide-extension-tip-atom";
import { useUserStore } from "@/stores/user-store";

export const loginFormSchema = z.object({
  email: z.string().min(1).max(80),
  password: z.string().min(1).max(80),
});

export type LoginFormValues = z.infer<typeof loginFormSchema>;

export const LOGIN_FAILED_MESSAGE = "Login failed, please try again.";

/**
 * The `redirect` search parameter comes from the address bar, so only a path
 * inside this client is followed: one leading "/", no scheme, no second "/" or
 * backslash that a browser would read as another host, no control characters.
 */
export function safeRedirectPath(redirect: unknown): string {
  if (typeof redirect !== "string" || redirect === "") return "/";
  if (!redirect.startsWith("/") || redirect.startsWith("//")) return "/";
  // eslint-disable-next-line no-control-regex
  if (/[\\\u0000-\u001f\u007f]/.test(redirect)) return "/";
  try {
    const base = "http://client.invalid";
    const resolved = new URL(redirect, base);
    if (resolved.origin !== base) return "/";
  } catch {
    return "/";
  }
  return redirect;
}

/** State and submit action of the sign-in form. */
export function useLoginAndNavigate() {
  const router = useRouter();
  const redirect = useRouterState({
    select: (state) => (state.location.search as Record<string, unknown>).redirect,
  });
  const loginMutation = useLoginMutation();
  const form = useForm<LoginFormValues>({
    resolver: zodResolver(loginFormSchema),
    defaultValues: { email: "", password: "" },
  });

  const onSubmit = form.handleSubmit(async (values) => {
    form.clearErrors("root");
    try {
      await loginMutation.mutateAsync(values);
    } catch (error) {
      logger.warn("Login request failed", error);
      form.setError("root", { message: LOGIN_FAILED_MESSAGE });
      return;
    }
    const target = safeRedirectPath(redirect);
    logger.log(`Login successful, navigating to ${target}`);
    router.history.push(target);
  });

  return { form, onSubmit, isPending: loginMutation.isPending };
}

/** Sign-out: player, stored user, conversion history, extension tip, current audio, query cache. */
export function useLogoutAndClearCache() {
  const queryClient = useQueryClient();
  const logout = useUserStore((state) => state.logout);
  const setHistory = useSetAtom(sessionConversionHistoryAtom);
  const setHideExtensionTip = useSetAtom(hideExtensionTipAtom);
  const setAudioItem = useAudioStore((state) => state.setAudioItem);

  return useCallback(() => {
    audioPlayer.stop();
    logout();
    setHistory([]);
    setHideExtensionTip(false);
    setAudioItem(null);
    queryClient.clear();
    void queryClient.resetQueries();
  }, [queryClient, logout, setHistory, setHideExtensionTip, setAudioItem]);
}

export function useDeleteAccountMutation() {
  const logoutAndClearCache = useLogoutAndClearCache();
  return useMutation({
    mutationFn: (values: DeleteAccountValues) => deleteAccount(values),
    onSuccess: () => {
      logger.log("Delete account successful");
      logoutAndClearCache();
    },
    onError: (error) => logger.error("Delete account failed", error),
  });
}
