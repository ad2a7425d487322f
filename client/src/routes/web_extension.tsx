import { createFileRoute } from "@tanstack/react-router";

export const Route = createFileRoute("/web_extension")({});
