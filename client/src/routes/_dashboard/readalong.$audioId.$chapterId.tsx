import { createFileRoute } from "@tanstack/react-router";
import { prefetch } from "@/hooks/prefetch";

export const Route = createFileRoute("/_dashboard/readalong/$audioId/$chapterId")({
  loader: ({ context: { queryClient }, params: { audioId } }) =>
    prefetch((m) => m.loadReadAlongData(queryClient, audioId)),
});
