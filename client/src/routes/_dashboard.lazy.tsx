import { createLazyFileRoute } from "@tanstack/react-router";
import { Dashboard } from "@/components/pages/dashboard";

export const Route = createLazyFileRoute("/_dashboard")({ component: Dashboard });
