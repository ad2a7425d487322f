import type { ReactNode } from "react";
import { CoverImgWithBackground } from "@/components/audio/cover-img-with-background";
import { flatChildren } from "@/lib/playback/chapters";
import { cn } from "@/lib/utils";
import type { AudioItemDTO } from "@/contract/records";

export function chapterCountText(item: AudioItemDTO): string {
  const n = flatChildren(item.audioConversion?.chapters).length;
  if (n === 0) return "No chapters";
  return n === 1 ? "1 chapter" : `${n} chapters`;
}

export function ItemThumbnail({ item, className }: { item: AudioItemDTO; className?: string }) {
  return (
    <CoverImgWithBackground
      imgSrc={item.cover_img}
      className={cn("size-14 rounded-md", className)}
      imgClassName="mt-1.5"
    />
  );
}

/** Thumbnail beside a middle part (title or field) with the chapter count under it, and an action. */
export function ItemSummaryRow({
  item,
  middle,
  action,
}: {
  item: AudioItemDTO;
  middle: ReactNode;
  action?: ReactNode;
}) {
  return (
    <div className="grid grid-cols-[3.5rem_1fr_auto] items-center gap-3">
      <ItemThumbnail item={item} className="row-span-2" />
      <div className="min-w-0">{middle}</div>
      <div className="row-span-2">{action}</div>
      <p className="text-sm text-secondary-foreground">{chapterCountText(item)}</p>
    </div>
  );
}
