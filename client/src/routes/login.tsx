import { createFileRoute, redirect } from "@tanstack/react-router";
import { logger } from "@/lib/logger";
import { isUserLoggedIn } from "@/stores/user-store";

export interface LoginSearch {
  redirect?: string;
}

export const Route = createFileRoute("/login")({
  validateSearch: (search: Record<string, unknown>): LoginSearch =>
    typeof search.redirect === "string" ? { redirect: search.redirect } : {},
  beforeLoad: () => {
    if (isUserLoggedIn()) {
      logger.log("User already logged in, redirect to home");
      throw redirect({ to: "/home", replace: true });
    }
  },
});
