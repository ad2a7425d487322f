// Placeholder until this view is built.
export function PlanPage() {
  return <main className="p-6" aria-label="Plan" />;
}
