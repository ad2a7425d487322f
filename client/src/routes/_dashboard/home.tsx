import { createFileRoute } from "@tanstack/react-router";
import { prefetch } from "@/hooks/prefetch";

export const Route = createFileRoute("/_dashboard/home")({
  loader: ({ context: { queryClient } }) => prefetch((m) => m.loadHomeData(queryClient)),
});
