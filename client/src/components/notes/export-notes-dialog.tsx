import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Label } from "@/components/ui/label";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Separator } from "@/components/ui/separator";
import { Switch } from "@/components/ui/switch";
import { Toggle } from "@/components/ui/toggle";
import { cn } from "@/lib/utils";
import type { Note } from "@/contract/records";
import { chapterDetailsQueryOptions } from "@/services/audio-service";
import { useUserToken } from "@/stores/user-store";
import {
  DEFAULT_EXPORT_SWITCHES,
  EXPORT_FILE_NAME,
  computeExportRows,
  enabledColumns,
  exportText,
  type ChapterDetailsLookup,
  type ExportColumn,
  type ExportFormat,
  type ExportRow,
  type ExportSwitches,
  type SwitchedColumn,
} from "./notes-export";

/** A cached answer younger than this is used without asking the service again. */
const DETAILS_FRESH_MS = 86400000;
const CLOSE_DELAY_MS = 150;

const OPTIONS: { column: SwitchedColumn; label: string }[] = [
  { column: "Page", label: "Include Page" },
  { column: "Paragraph", label: "Include Paragraph" },
  { column: "Updated At", label: "Include Updated at" },
  { column: "Created At", label: "Include Created at" },
  { column: "Timestamp", label: "Include Timestamp" },
];

/** Hands a text file to the engine's download handling. */
export function downloadText(text: string, fileName: string) {
  const url = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.click();
  URL.revokeObjectURL(url);
}

/**
 * The export dialog's content. Its choices live as long as the row or panel
 * that offers it; the rows are computed while it is open.
 */
export function ExportNotesDialog({ notes }: { notes: Note[] }) {
  const { close, open = true } = useDialogClose();
  const { token } = useUserToken();
  const queryClient = useQueryClient();
  const [format, setFormat] = useState<ExportFormat>("CSV");
  const [advanced, setAdvanced] = useState(false);
  const [switches, setSwitches] = useState<ExportSwitches>({ ...DEFAULT_EXPORT_SWITCHES });
  // Rows and the columns they were computed for travel together, so a
  // preview never mixes a new header with old rows.
  const [result, setResult] = useState<{ rows: ExportRow[]; columns: ExportColumn[] }>(() => ({
    rows: [],
    columns: enabledColumns(DEFAULT_EXPORT_SWITCHES),
  }));
  const latest = useRef(0);
  const applied = useRef(0);

  useEffect(() => {
    if (!open) return;
    const run = ++latest.current;
    const lookup: ChapterDetailsLookup = (note) =>
      queryClient.fetchQuery({
        ...chapterDetailsQueryOptions(token, note.audio_conversion_id, note.chapter_id),
        staleTime: DETAILS_FRESH_MS,
      });
    computeExportRows(notes, switches, lookup).then(
      (rows) => {
        // An older computation finishing late never replaces a newer one.
        if (run < applied.current) return;
        applied.current = run;
        setResult({ rows, columns: enabledColumns(switches) });
      },
      () => {},
    );
  }, [open, notes, switches, token, queryClient]);

  const text = exportText(format, result.rows, result.columns);

  return (
    <DialogContent
      className="flex max-h-[90vh] max-w-[40rem] flex-col gap-8 rounded-2xl bg-white"
      aria-describedby={undefined}
    >
      <div className="flex items-center justify-between">
        <DialogTitle className="text-[1.125rem] font-semibold">Export</DialogTitle>
        <Button
          onClick={() => {
            downloadText(text, EXPORT_FILE_NAME);
            setTimeout(close, CLOSE_DELAY_MS);
          }}
        >
          Export
        </Button>
      </div>
      <div className="flex items-center gap-3" role="group" aria-label="Format">
        <span className="text-sm font-medium">Format:</span>
        {(["CSV", "TXT"] as const).map((f) => (
          <Toggle
            key={f}
            size="sm"
            pressed={format === f}
            onPressedChange={() => setFormat(f)}
            className="data-[state=on]:bg-slate-100"
          >
            {f}
          </Toggle>
        ))}
      </div>
      <Separator />
      <ScrollArea className="max-h-[30vh] min-h-16 rounded-md bg-slate-50">
        <DialogDescription asChild>
          <pre className="p-3 font-sans text-sm whitespace-pre-wrap" data-testid="export-preview">
            {text}
          </pre>
        </DialogDescription>
      </ScrollArea>
      <div className="flex flex-col gap-3">
        <Button variant="ghost" className="w-fit" aria-expanded={advanced} onClick={() => setAdvanced((a) => !a)}>
          Advanced options
          <Icons.chevronDown className={cn("size-4 transition-transform", advanced && "rotate-180")} />
        </Button>
        {advanced &&
          OPTIONS.map(({ column, label }) => {
            const id = `export-${column.replace(/\s/g, "-").toLowerCase()}`;
            return (
              <div key={column} className="flex items-center justify-between">
                <Label htmlFor={id}>{label}</Label>
                <Switch
                  id={id}
                  checked={switches[column]}
                  onCheckedChange={(on) => setSwitches((s) => ({ ...s, [column]: on }))}
                />
              </div>
            );
          })}
      </div>
    </DialogContent>
  );
}
