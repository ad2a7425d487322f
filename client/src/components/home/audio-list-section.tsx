import { useMemo, useState } from "react";
import { ErrorComponent } from "@/components/misc/error-component";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Spinner } from "@/components/ui/spinner";
import { ApiException } from "@/lib/exceptions";
import type { TagDTO } from "@/contract/records";
import { useListAudioQuery, useProcessingQueueQuery } from "@/services/audio-service";
import { AudioListItem } from "./audio-list-item";
import { filterBySearch, filterByTags, uniqueTags } from "@/lib/library-filters";
import { ProcessingAudioListItem } from "./processing-audio-list-item";
import { TagFilter } from "./tag-filter";

const HIDDEN_STATES = new Set(["complete", "deleted"]);

/** Header, tag filter, and the grid of processing and library cards. */
export function AudioListSection({ search, isLoading = false }: { search: string; isLoading?: boolean }) {
  const list = useListAudioQuery();
  const queue = useProcessingQueueQuery();
  const [selected, setSelected] = useState<TagDTO[]>([]);

  const items = useMemo(() => list.data?.data ?? [], [list.data]);
  const tags = useMemo(() => uniqueTags(items), [items]);
  const tagList = useMemo(() => tags.map((t) => t.tag), [tags]);
  const shown = useMemo(() => filterBySearch(filterByTags(items, selected), search), [items, selected, search]);
  const processing = (queue.data?.processingQueue ?? []).filter((e) => !HIDDEN_STATES.has(e.status));

  if (list.isPending || isLoading) {
    return (
      <div className="flex h-full items-center justify-center" role="status" aria-label="Loading">
        <Spinner className="size-10" />
      </div>
    );
  }
  const timedOut = list.isError && list.error instanceof ApiException && list.error.type === "TIMEOUT";
  const failure = list.isError && (
    <ErrorComponent
      header={ApiException.getErrorMessage(list.error, "Failed to retrieve audio list.")}
      message={timedOut ? "The request timed out." : undefined}
      promptRefresh
    />
  );
  // A refresh that fails (the service restarting, the network gone) leaves the
  // cards of the last answer in place under the failure, rather than taking
  // the library and its conversions off the screen until the next answer.
  if (list.isError && !list.data) return failure;

  return (
    <section aria-label="Uploaded files" className="flex h-full min-h-0 flex-col gap-4">
      {failure}
      <div className="flex items-end justify-between gap-2">
        <div>
          <p className="text-sm text-secondary-foreground">New</p>
          <h2 className="text-xl font-bold">Uploaded files</h2>
        </div>
        <TagFilter tags={tags} selected={selected} onChange={setSelected} />
      </div>
      {items.length === 0 && processing.length === 0 ? (
        <p className="m-auto text-center">No audio items found</p>
      ) : (
        <ScrollArea blurY="top" className="min-h-0 flex-1">
          <div className="flex flex-wrap gap-6 pb-4">
            {processing.map((entry) => (
              <ProcessingAudioListItem key={entry.id} entry={entry} />
            ))}
            {shown.map((item) => (
              <AudioListItem key={item.audioConversionID} item={item} uniqueTags={tagList} />
            ))}
          </div>
        </ScrollArea>
      )}
    </section>
  );
}
