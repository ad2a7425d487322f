import { createFileRoute } from "@tanstack/react-router";
import { PRIVACY_URL } from "@/lib/env";

// Leaves the client for the product web site's page.
export const Route = createFileRoute("/privacy")({
  beforeLoad: () => window.location.replace(PRIVACY_URL),
});
