// Placeholder until this view is built.
export function WebExtensionPage() {
  return <main className="p-6" aria-label="Sonvera" />;
}
