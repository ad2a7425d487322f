const CATEGORIES = ["Financial", "Machine Learning Machine Learning Machine Learning", "Productivity", "Marketing"];

/** Category tiles; a mock of a coming feature, without actions. */
export function NewCategoriesSection() {
  return (
    <div className="flex gap-4 overflow-x-auto pb-2">
      {CATEGORIES.map((label) => (
        <div key={label} className="flex w-56 shrink-0 items-center gap-3 rounded-lg border p-2">
          <span
            className="size-10 shrink-0 rounded-md bg-linear-to-br from-[#06b6d4] to-[#3b82f6]"
            aria-hidden="true"
          />
          <div className="min-w-0">
            <p className="text-xs text-secondary-foreground">New</p>
            <p className="truncate font-bold">{label}</p>
          </div>
        </div>
      ))}
    </div>
  );
}
