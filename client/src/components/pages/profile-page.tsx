// Placeholder until this view is built.
export function ProfilePage() {
  return <main className="p-6" aria-label="Profile" />;
}
