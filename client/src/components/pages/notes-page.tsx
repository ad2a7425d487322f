import { useState } from "react";
import { AppBar } from "@/components/home/app-bar";
import { NotesList } from "@/components/notes/notes-list";

export function NotesPage() {
  const [search, setSearch] = useState("");
  return (
    <div className="flex h-full min-h-0 flex-col px-6 pb-4">
      <AppBar search={search} setSearch={setSearch} />
      <h1 className="hidden text-[1.875rem] font-bold md:block">Notes</h1>
      <NotesList visualDensity="large" pageSize={25} search={search} className="flex-1" />
    </div>
  );
}
