import { createFileRoute } from "@tanstack/react-router";
import { WebExtensionPage } from "@/components/pages/web-extension-page";

export const Route = createFileRoute("/add_content")({ component: WebExtensionPage });
