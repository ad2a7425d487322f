// Placeholder until this view is built.
export function NotesPage() {
  return <main className="p-6" aria-label="Notes" />;
}
