// Placeholder until this view is built.
export function ReadAlongPage() {
  return <main className="p-6" aria-label="Read along" />;
}
