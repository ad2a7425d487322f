import { createFileRoute, redirect } from "@tanstack/react-router";
import { logger } from "@/lib/logger";
import { isUserLoggedIn } from "@/stores/user-store";

// The signed-in frame: every child view needs a user. The frame's view is
// fetched on demand (_dashboard.lazy.tsx), after this guard has passed.
export const Route = createFileRoute("/_dashboard")({
  beforeLoad: ({ location }) => {
    if (!isUserLoggedIn()) {
      logger.log("Not authorized, redirecting to login");
      // The path alone: the query of the requested address is dropped.
      throw redirect({ to: "/login", search: { redirect: location.pathname }, replace: true });
    }
  },
});
