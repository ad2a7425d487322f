import { createLazyFileRoute } from "@tanstack/react-router";
import { ReadAlongPage } from "@/components/pages/read-along-page";

export const Route = createLazyFileRoute("/_dashboard/readalong/$audioId/$chapterId")({ component: ReadAlong });

function ReadAlong() {
  const { audioId, chapterId } = Route.useParams();
  return <ReadAlongPage audioId={audioId} chapterId={chapterId} />;
}
