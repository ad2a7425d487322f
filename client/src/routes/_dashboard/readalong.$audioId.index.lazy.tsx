import { createLazyFileRoute } from "@tanstack/react-router";
import { ReadAlongPage } from "@/components/pages/read-along-page";

// "/readalong/<id>/" — an empty chapter id. The router cannot match an empty
// segment to a path parameter, so this index route shows the same view.
export const Route = createLazyFileRoute("/_dashboard/readalong/$audioId/")({ component: ReadAlong });

function ReadAlong() {
  const { audioId } = Route.useParams();
  return <ReadAlongPage audioId={audioId} chapterId="" />;
}
