import { mkdtempSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { expect, test, type Browser, type Locator, type Page } from "@playwright/test";
import { mainThreadTasks } from "./trace-tasks";

// A 200 MB upload through the upload dialog, in four forms within one run: a
// file from disk or an in-memory blob, each with the job list's progress
// updates on and off (off: the upload's progress listeners are never
// registered, which leaves the send itself). For each: the distinct percents
// the job list showed, and the page's long tasks (> 50 ms) from the file
// being handed over until the send ended. A second, traced pass says what ran
// inside each long task. Prints figures; nothing is asserted about time.
const SIZE_MB = Number(process.env.BENCH_UPLOAD_MB ?? 200);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 1);
const TRACE = process.env.BENCH_TRACE !== "0";
const LONG_TASK_MS = 50;

interface Scenario {
  label: string;
  source: "file" | "blob";
  progress: boolean;
}
const SCENARIOS: Scenario[] = [
  { label: "file, progress on ", source: "file", progress: true },
  { label: "file, progress off", source: "file", progress: false },
  { label: "blob, progress on ", source: "blob", progress: true },
  { label: "blob, progress off", source: "blob", progress: false },
];

interface PageFigures {
  percents: number[];
  longTasks: number[];
  sendMs: number;
}

type BenchWindow = Window & {
  __benchNoProgress?: boolean;
  __benchBlob?: File;
  __bench?: { t0: number; end: number | null; percents: number[]; longTasks: { start: number; ms: number }[] };
};

// Runs before the app: lets a scenario keep the app from registering upload
// progress listeners, and collects long tasks from the start.
function benchInit() {
  const w = window as BenchWindow;
  const add = XMLHttpRequestUpload.prototype.addEventListener;
  XMLHttpRequestUpload.prototype.addEventListener = function (
    this: XMLHttpRequestUpload,
    type: string,
    listener: EventListenerOrEventListenerObject,
    options?: boolean | AddEventListenerOptions,
  ) {
    if (type === "progress" && w.__benchNoProgress) return;
    add.call(this, type, listener, options);
  } as typeof add;
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) w.__bench?.longTasks.push({ start: e.startTime, ms: e.duration });
  }).observe({ type: "longtask", buffered: false });
}

async function armPage(page: Page, s: Scenario, row: number) {
  await page.evaluate(
    ({ progress, row }) => {
      const w = window as BenchWindow;
      w.__benchNoProgress = !progress;
      const bench: NonNullable<BenchWindow["__bench"]> = { t0: 0, end: null, percents: [], longTasks: [] };
      w.__bench = bench;
      const list = document.querySelector('[role="dialog"] ul[aria-label="Uploads"]');
      if (!list) throw new Error("no upload list");
      const observer = new MutationObserver(() => {
        const text = list.children[row]?.textContent ?? "";
        const m = /(\d+)% uploaded/.exec(text);
        if (m) {
          const p = Number(m[1]);
          if (bench.percents.at(-1) !== p) bench.percents.push(p);
        } else if (bench.end === null && /Requesting conversion|Upload Complete|Upload error/.test(text)) {
          bench.end = performance.now();
          performance.mark("bench-send-end");
          observer.disconnect();
        }
      });
      observer.observe(list, { subtree: true, childList: true, characterData: true });
      bench.t0 = performance.now();
      performance.mark("bench-send-start");
    },
    { progress: s.progress, row },
  );
}

// A sparse file of SIZE_MB, new for every upload (the picker ignores a file it already holds).
function diskFile(dir: string, row: number): string {
  const file = path.join(dir, `large-${row}.pdf`);
  writeFileSync(file, "%PDF-1.4\n");
  truncateSync(file, SIZE_MB * 1024 * 1024);
  return file;
}

async function handOver(page: Page, dialog: Locator, s: Scenario, dir: string, row: number) {
  const input = dialog.locator('input[type="file"]');
  if (s.source === "file") {
    await input.setInputFiles(diskFile(dir, row));
    return;
  }
  const dataTransfer = await page.evaluateHandle(() => {
    const dt = new DataTransfer();
    dt.items.add((window as BenchWindow).__benchBlob as File);
    return dt;
  });
  await input.locator("..").dispatchEvent("drop", { dataTransfer });
}

async function runOnce(page: Page, dialog: Locator, s: Scenario, dir: string, row: number): Promise<PageFigures> {
  await armPage(page, s, row);
  await handOver(page, dialog, s, dir, row);
  await expect(dialog.getByRole("listitem").nth(row)).toBeVisible();
  await expect(dialog.getByRole("listitem").nth(row)).toContainText(/Upload Complete|Upload error/, {
    timeout: 9 * 60_000,
  });
  return page.evaluate(() => {
    const b = (window as BenchWindow).__bench!;
    const end = b.end ?? performance.now();
    return {
      percents: b.percents,
      longTasks: b.longTasks.filter((t) => t.start + t.ms > b.t0 && t.start < end).map((t) => t.ms),
      sendMs: end - b.t0,
    };
  });
}

async function traced(browser: Browser, page: Page, run: () => Promise<unknown>): Promise<string> {
  await browser.startTracing(page, {
    categories: [
      "toplevel",
      "devtools.timeline",
      "disabled-by-default-devtools.timeline",
      "blink.user_timing",
      "v8",
      "disabled-by-default-v8.gc",
    ],
  });
  try {
    await run();
  } catch (error) {
    await browser.stopTracing();
    throw error;
  }
  return (await browser.stopTracing()).toString("utf8");
}

function report(s: Scenario, f: PageFigures) {
  const longest = f.longTasks.length ? Math.max(...f.longTasks) : 0;
  const mbps = SIZE_MB / (f.sendMs / 1000);
  console.log(
    `${s.label}: send ${(f.sendMs / 1000).toFixed(1)} s (${mbps.toFixed(0)} MB/s), ` +
      `percent steps ${f.percents.length} (${f.percents[0] ?? "-"}..${f.percents.at(-1) ?? "-"}), ` +
      `long tasks > ${LONG_TASK_MS} ms: ${f.longTasks.length}, longest ${longest.toFixed(0)} ms`,
  );
}

test("upload progress", async ({ page, browser }) => {
  const dir = mkdtempSync(path.join(tmpdir(), "sonvera-upload-bench-"));
  try {
    await page.addInitScript(benchInit);
    await page.goto("/login");
    await page.getByPlaceholder("Email").fill(process.env.E2E_EMAIL ?? "");
    await page.getByPlaceholder("Password").fill(process.env.E2E_PASSWORD ?? "");
    await page.getByRole("button", { name: "Continue with email" }).click();
    await expect(page).toHaveURL(/\/home$/);
    await page.getByRole("button", { name: "Start sonvera" }).click();
    await page.getByRole("menuitem", { name: "Upload a file" }).click();
    const dialog = page.getByRole("dialog");
    await expect(dialog.getByRole("heading", { name: "Upload a file" })).toBeVisible();
    // The in-memory file is made once, before any measurement.
    await page.evaluate(
      (bytes) => {
        const data = new Uint8Array(bytes);
        data.set(new TextEncoder().encode("%PDF-1.4\n"));
        (window as BenchWindow).__benchBlob = new File([data], "large-in-memory.pdf", { type: "application/pdf" });
      },
      SIZE_MB * 1024 * 1024,
    );

    let row = 0;
    console.log(
      `upload of ${SIZE_MB} MB, ${ROUNDS} round(s), long tasks counted from hand-over to the end of the send`,
    );
    for (let round = 0; round < ROUNDS; ++round) {
      for (const s of SCENARIOS) report(s, await runOnce(page, dialog, s, dir, row++));
    }
    if (!TRACE) return;
    console.log("traced pass: what ran inside the long tasks (tracing slows the page down)");
    for (const s of SCENARIOS) {
      let figures: PageFigures | undefined;
      const trace = await traced(browser, page, async () => {
        figures = await runOnce(page, dialog, s, dir, row++);
      });
      report(s, figures!);
      // The upload module's handlers run for progress only while the send goes on.
      const main = mainThreadTasks(trace, LONG_TASK_MS, "bench-send-start", "bench-send-end", /file-upload-service/);
      const busy = main.long.filter((t) => (t.cpuMs ?? t.ms) > LONG_TASK_MS);
      console.log(
        `    main thread during the send: ${main.tasks} tasks, ${main.wallMs.toFixed(0)} ms wall, ` +
          `${main.cpuMs.toFixed(0)} ms CPU; ${main.long.length} long tasks, ${busy.length} of them with more than ` +
          `${LONG_TASK_MS} ms of CPU (the others waited for the machine)`,
      );
      const d = main.calling;
      if (d.tasks > 0)
        console.log(
          `    tasks that ran the upload's progress handler: ${d.tasks}, ${d.cpuMs.toFixed(0)} ms CPU in all, ` +
            `${(d.cpuMs / d.tasks).toFixed(1)} ms each (${d.wallMs.toFixed(0)} ms wall)`,
        );
      if (process.env.BENCH_TRACE_DIR)
        writeFileSync(
          path.join(process.env.BENCH_TRACE_DIR, `upload-${s.source}-${s.progress ? "on" : "off"}.json`),
          trace,
        );
      for (const t of main.long)
        console.log(
          `    at ${t.startMs.toFixed(0)} ms: ${t.ms.toFixed(0)} ms (CPU ${t.cpuMs?.toFixed(0) ?? "?"} ms): ` +
            `${t.parts.join(", ") || "(nothing attributed)"}`,
        );
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
