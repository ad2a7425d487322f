// Placeholder until this view is built.
export function HomePage() {
  return <main className="p-6" aria-label="Home" />;
}
