import { createLazyFileRoute } from "@tanstack/react-router";
import { HomePage } from "@/components/pages/home-page";

export const Route = createLazyFileRoute("/_dashboard/home")({ component: HomePage });
