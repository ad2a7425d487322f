import type { ReactNode } from "react";

/** The round icon badge heading each intake dialog. */
export function IntakeBadge({ children }: { children: ReactNode }) {
  return (
    <span
      aria-hidden="true"
      className="flex size-12 items-center justify-center rounded-full border-8 border-[#ebf1fc] bg-[#d9e4fb] text-[#4b72eb] box-content"
    >
      {children}
    </span>
  );
}
