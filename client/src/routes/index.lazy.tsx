import { createLazyFileRoute } from "@tanstack/react-router";
import { WebExtensionPage } from "@/components/pages/web-extension-page";

export const Route = createLazyFileRoute("/")({ component: WebExtensionPage });
