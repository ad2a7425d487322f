import { createLazyFileRoute } from "@tanstack/react-router";
import { ProfilePage } from "@/components/pages/profile-page";

export const Route = createLazyFileRoute("/_dashboard/profile")({ component: ProfilePage });
