import { useState } from "react";
import { cn } from "@/lib/utils";

type Outcome = "loaded" | "failed";

// Outcome of each address for the life of the client: a failed cover is not tried again.
const outcomes = new Map<string, Outcome>();

export interface CoverImgWithBackgroundProps {
  imgSrc: string | null | undefined;
  className?: string;
  imgClassName?: string;
}

/** A square gradient tile with the cover inset near its top; the bare gradient when there is none. */
export function CoverImgWithBackground({ imgSrc, className, imgClassName }: CoverImgWithBackgroundProps) {
  const src = imgSrc ?? "";
  const [, rerender] = useState(0);
  const outcome = src ? outcomes.get(src) : "failed";

  // Another cover of the same address may have settled it first; this one
  // still has to leave its placeholder.
  const settle = (result: Outcome) => {
    outcomes.set(src, result);
    rerender((n) => n + 1);
  };

  return (
    <div
      className={cn(
        "relative aspect-square w-full shrink-0 overflow-hidden bg-linear-to-r from-[#06b6d4] to-[#3b82f6]",
        className,
      )}
      data-testid="cover"
    >
      {outcome === undefined && (
        <div aria-hidden="true" className="mx-auto mt-4 aspect-square w-5/6 animate-pulse rounded-md bg-white/40" />
      )}
      {outcome !== "failed" && (
        <img
          key={src}
          src={src}
          alt=""
          onLoad={() => settle("loaded")}
          onError={() => settle("failed")}
          className={cn(
            "mx-auto mt-4 w-5/6 rounded-md",
            outcome === undefined && "absolute h-0 w-0 opacity-0",
            imgClassName,
          )}
        />
      )}
    </div>
  );
}
