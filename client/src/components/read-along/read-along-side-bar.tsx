import { useAtomValue } from "jotai";
import { NotesSideBar } from "@/components/notes/notes-side-bar";
import { cn } from "@/lib/utils";
import { readalongSidebarStateAtom } from "@/stores/read-along-side-bar-atom";
import { ChaptersSideBar } from "./chapters-side-bar";

export function ReadAlongSideBar({ className }: { className?: string }) {
  const state = useAtomValue(readalongSidebarStateAtom);
  const open = state !== "closed";
  return (
    <aside
      aria-label="Side bar"
      className={cn(
        "overflow-x-hidden overflow-y-auto transition-[width] duration-300",
        open ? "w-[22.75rem] border-l p-4" : "w-0",
        className,
      )}
    >
      {state === "chapters" && (
        <>
          <h2 className="mb-4 text-xl font-bold">Chapters</h2>
          <ChaptersSideBar />
        </>
      )}
      {state === "notes" && (
        <>
          <h2 className="mb-4 text-xl font-bold">Notes</h2>
          <NotesSideBar />
        </>
      )}
    </aside>
  );
}
