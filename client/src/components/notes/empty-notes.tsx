import { Icons } from "@/components/ui/icons";

export function EmptyNotes() {
  return (
    <div className="flex flex-col items-center justify-center gap-3 p-4 text-center">
      <Icons.stickyNote className="size-8 text-primary" aria-hidden="true" />
      <p className="font-semibold text-[#30374F]">No notes available</p>
      <p className="text-sm text-[#344054]">
        You can create a note by accessing your file and clicking on the
        <span className="text-[#1570EF]"> Notes icon</span>
      </p>
    </div>
  );
}
