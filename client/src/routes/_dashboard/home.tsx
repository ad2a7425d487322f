import { createFileRoute } from "@tanstack/react-router";
import { ensureInBackground } from "@/lib/query-client";
import { listAudioQueryOptions, processingQueueQueryOptions } from "@/services/audio-service";
import { useUserStore } from "@/stores/user-store";

export const Route = createFileRoute("/_dashboard/home")({
  loader: ({ context: { queryClient } }) => {
    const token = useUserStore.getState().user?.token;
    ensureInBackground(queryClient, listAudioQueryOptions(token));
    ensureInBackground(queryClient, processingQueueQueryOptions(token));
  },
});
