// Placeholder until this view is built.
export function AddContentPage() {
  return <main className="p-6" aria-label="Add content" />;
}
