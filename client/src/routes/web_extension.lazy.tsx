import { createLazyFileRoute } from "@tanstack/react-router";
import { WebExtensionRoot } from "@/components/web-extension/web-extension-root";

export const Route = createLazyFileRoute("/web_extension")({ component: WebExtensionRoot });
