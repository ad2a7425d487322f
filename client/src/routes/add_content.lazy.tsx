import { createLazyFileRoute } from "@tanstack/react-router";
import { WebExtensionRoot } from "@/components/web-extension/web-extension-root";

export const Route = createLazyFileRoute("/add_content")({ component: WebExtensionRoot });
