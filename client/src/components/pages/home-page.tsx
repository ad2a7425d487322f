import { useState } from "react";
import { AppBar } from "@/components/home/app-bar";
import { AudioListSection } from "@/components/home/audio-list-section";
import { NewCategoriesSection } from "@/components/home/new-categories-section";
import { NotesList } from "@/components/notes/notes-list";
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from "@/components/ui/resizable";
import { useListNotesQuery } from "@/services/notes-service";
import { useFeatureFlag } from "@/stores/feature-flag-store";

export function greetingPhrase(hour: number): string {
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

/** Page size of the home view's notes list; the count and the panel share that one list. */
const HOME_NOTES_PAGE_SIZE = 5;

function useRecentNotesCount(): { count: number; pending: boolean } {
  const query = useListNotesQuery({ limit: HOME_NOTES_PAGE_SIZE });
  const count = query.data?.pages.reduce((sum, page) => sum + page.notes.length, 0) ?? 0;
  return { count, pending: query.isPending };
}

export function HomePage() {
  const [search, setSearch] = useState("");
  const [showCategories] = useFeatureFlag("SHOW_NEW_CATEGORIES");
  const [resizable] = useFeatureFlag("SHOW_RESIZABLE_HOME_PAGE");
  const notes = useRecentNotesCount();
  const phrase = greetingPhrase(new Date().getHours());

  const library = <AudioListSection search={search} isLoading={notes.pending} />;
  const notesPanel = (
    <section aria-label="My Notes" className="flex max-w-96 min-w-0 flex-col rounded-xl border p-3">
      <p className="text-sm">My</p>
      <h2 className="font-bold">Notes</h2>
      <NotesList visualDensity="small" pageSize={HOME_NOTES_PAGE_SIZE} className="flex-1" />
    </section>
  );

  return (
    <div className="flex h-full min-h-0 flex-col gap-4 px-6 pb-4">
      <AppBar search={search} setSearch={setSearch} />
      <h1 className="hidden text-[30px] font-bold md:block">{phrase}, listener!</h1>
      {showCategories && <NewCategoriesSection />}
      {resizable ? (
        <ResizablePanelGroup orientation="horizontal" className="min-h-0 flex-1">
          <ResizablePanel>{library}</ResizablePanel>
          <ResizableHandle withHandle className="[&>div]:h-44" />
          <ResizablePanel>{notes.count > 0 ? notesPanel : null}</ResizablePanel>
        </ResizablePanelGroup>
      ) : (
        <div className="flex min-h-0 flex-1 gap-6">
          <div className="min-w-0 grow basis-2/3">{library}</div>
          {notes.count > 0 && notesPanel}
        </div>
      )}
    </div>
  );
}
