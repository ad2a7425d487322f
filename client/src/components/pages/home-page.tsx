import { useState } from "react";
import { AppBar } from "@/components/home/app-bar";
import { AudioListSection } from "@/components/home/audio-list-section";
import { NewCategoriesSection } from "@/components/home/new-categories-section";
import { ResizableHandle, ResizablePanel, ResizablePanelGroup } from "@/components/ui/resizable";
import { useFeatureFlag } from "@/stores/feature-flag-store";

export function greetingPhrase(hour: number): string {
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

// The recent-notes panel joins once the notes list exists; until then the
// count is 0 and nothing waits for it.
function useRecentNotesCount(): { count: number; pending: boolean } {
  return { count: 0, pending: false };
}

export function HomePage() {
  const [search, setSearch] = useState("");
  const [showCategories] = useFeatureFlag("SHOW_NEW_CATEGORIES");
  const [resizable] = useFeatureFlag("SHOW_RESIZABLE_HOME_PAGE");
  const notes = useRecentNotesCount();
  const phrase = greetingPhrase(new Date().getHours());

  const library = <AudioListSection search={search} isLoading={notes.pending} />;
  const notesPanel = null;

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
