import { createLazyFileRoute } from "@tanstack/react-router";
import { SettingsPage } from "@/components/pages/settings-page";

export const Route = createLazyFileRoute("/_dashboard/settings")({ component: SettingsPage });
