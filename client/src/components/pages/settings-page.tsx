// Placeholder until this view is built.
export function SettingsPage() {
  return <main className="p-6" aria-label="Settings" />;
}
