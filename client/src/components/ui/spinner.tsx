import { LoaderCircle } from "lucide-react";
import { cn } from "@/lib/utils";

/** A 1 rem loader glyph turning once per second. */
export function Spinner({ className }: { className?: string }) {
  return <LoaderCircle aria-hidden="true" className={cn("h-4 w-4 animate-spin", className)} />;
}
