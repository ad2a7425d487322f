import { createFileRoute } from "@tanstack/react-router";
import { TERMS_URL } from "@/lib/env";

// Leaves the client for the product web site's page.
export const Route = createFileRoute("/terms")({
  beforeLoad: () => window.location.replace(TERMS_URL),
});
