import { createLazyFileRoute } from "@tanstack/react-router";
import { PlanPage } from "@/components/pages/plan-page";

export const Route = createLazyFileRoute("/_dashboard/plan")({ component: PlanPage });
