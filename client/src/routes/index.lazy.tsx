import { createLazyFileRoute } from "@tanstack/react-router";
import { WebExtensionRoot } from "@/components/web-extension/web-extension-root";

export const Route = createLazyFileRoute("/")({ component: WebExtensionRoot });
