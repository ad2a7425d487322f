import { createFileRoute } from "@tanstack/react-router";
import { loadReadAlongData } from "@/hooks/read-along-route";

export const Route = createFileRoute("/_dashboard/readalong/$audioId/")({
  loader: ({ context: { queryClient }, params: { audioId } }) => loadReadAlongData(queryClient, audioId),
});
