import { createFileRoute, redirect } from "@tanstack/react-router";
import { CHROME_EXTENSION } from "@/lib/env";

export const Route = createFileRoute("/")({
  beforeLoad: () => {
    if (!CHROME_EXTENSION) throw redirect({ to: "/home", replace: true });
  },
});
