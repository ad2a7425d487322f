// Long main-thread tasks of a Chromium performance trace and what ran inside
// them, for benchmarks that need to say where a long task came from.

interface TraceEvent {
  name: string;
  cat?: string;
  ph: string;
  ts: number; // µs
  dur?: number; // µs
  tdur?: number; // µs the thread was on a CPU
  pid: number;
  tid: number;
  args?: { name?: string; data?: Record<string, unknown> };
}

export interface LongTask {
  startMs: number; // from the trace's first mark
  ms: number;
  // Time the thread ran; far below `ms` when the machine kept it waiting.
  cpuMs: number | undefined;
  // The biggest pieces of work inside the task, e.g. "GC MajorGC 210 ms".
  parts: string[];
}

const GC = /GC|Scavenge|MarkCompact/;
// What a long task is attributed to: script, garbage collection, style and
// layout, painting, parsing and the network callbacks.
const WORK = new Set([
  "FunctionCall",
  "EvaluateScript",
  "v8.callFunction",
  "EventDispatch",
  "TimerFire",
  "FireAnimationFrame",
  "XHRReadyStateChange",
  "XHRLoad",
  "RunMicrotasks",
  "MinorGC",
  "MajorGC",
  "BlinkGC.AtomicPhase",
  "V8.GCScavenger",
  "V8.GCFinalizeMC",
  "V8.GC_MC_MARK",
  "UpdateLayoutTree",
  "Layout",
  "Paint",
  "PrePaint",
  "Layerize",
  "ParseHTML",
  "ResourceReceivedData",
  "ResourceSendRequest",
]);

function label(e: TraceEvent): string {
  const d = e.args?.data ?? {};
  if (e.name === "FunctionCall" || e.name === "v8.callFunction") {
    const fn = typeof d.functionName === "string" && d.functionName ? d.functionName : "(anonymous)";
    const url = typeof d.url === "string" ? (d.url.split("/").pop() ?? "") : "";
    return `script ${fn}${url ? ` @${url}:${String(d.lineNumber ?? "?")}` : ""}`;
  }
  if (e.name === "EventDispatch") return `event ${String(d.type ?? "?")}`;
  if (GC.test(e.name)) return `GC ${e.name}`;
  return e.name;
}

export interface MainThreadFigures {
  tasks: number;
  // Wall time and CPU time of all tasks in the window: what the page's own
  // work cost, whatever the machine's load did to the wall times.
  wallMs: number;
  cpuMs: number;
  // Tasks that called into a script whose address matches `scriptUrl` (e.g.
  // the module whose handler takes an upload's progress) and what they cost.
  calling: { tasks: number; wallMs: number; cpuMs: number };
  long: LongTask[];
}

/**
 * The page's renderer main-thread tasks between the user-timing marks `from`
 * and `to` (the whole trace when a mark is missing): their totals, and those
 * longer than `thresholdMs` each with its three biggest pieces of work.
 */
export function mainThreadTasks(
  traceJson: string,
  thresholdMs: number,
  from?: string,
  to?: string,
  scriptUrl?: RegExp,
): MainThreadFigures {
  const parsed = JSON.parse(traceJson) as { traceEvents?: TraceEvent[] } | TraceEvent[];
  const events = Array.isArray(parsed) ? parsed : (parsed.traceEvents ?? []);
  const mains = new Set(
    events
      .filter((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain")
      .map((e) => `${e.pid}:${e.tid}`),
  );
  const markTs = (name?: string) => events.find((e) => name && e.name === name && e.cat?.includes("user_timing"))?.ts;
  const start = markTs(from) ?? -Infinity;
  const end = markTs(to) ?? Infinity;
  const origin = Number.isFinite(start) ? start : Math.min(...events.filter((e) => e.ts > 0).map((e) => e.ts));

  const byThread = new Map<string, TraceEvent[]>();
  for (const e of events) {
    if (e.ph !== "X" || e.dur === undefined) continue;
    const key = `${e.pid}:${e.tid}`;
    if (!mains.has(key)) continue;
    let list = byThread.get(key);
    if (!list) byThread.set(key, (list = []));
    list.push(e);
  }
  const figures: MainThreadFigures = {
    tasks: 0,
    wallMs: 0,
    cpuMs: 0,
    calling: { tasks: 0, wallMs: 0, cpuMs: 0 },
    long: [],
  };
  for (const list of byThread.values()) {
    list.sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
    let outerEnd = -Infinity; // a task nested in another (both names seen) counts once
    for (let i = 0; i < list.length; ++i) {
      const task = list[i];
      if (task.name !== "RunTask" && task.name !== "ThreadControllerImpl::RunTask") continue;
      const dur = task.dur ?? 0;
      if (task.ts < outerEnd || task.ts + dur < start || task.ts > end) continue;
      outerEnd = task.ts + dur;
      const wall = dur / 1000;
      const cpu = (task.tdur ?? dur) / 1000;
      figures.tasks += 1;
      figures.wallMs += wall;
      figures.cpuMs += cpu;
      // Sorted by start, so what ran inside the task follows it.
      const inside: TraceEvent[] = [];
      for (let j = i + 1; j < list.length && list[j].ts < outerEnd; ++j) {
        const e = list[j];
        if (WORK.has(e.name) && e.ts + (e.dur ?? 0) <= outerEnd) inside.push(e);
      }
      const url = (e: TraceEvent) => (typeof e.args?.data?.url === "string" ? e.args.data.url : "");
      if (scriptUrl && inside.some((e) => e.name === "FunctionCall" && scriptUrl.test(url(e)))) {
        figures.calling.tasks += 1;
        figures.calling.wallMs += wall;
        figures.calling.cpuMs += cpu;
      }
      if (wall <= thresholdMs) continue;
      inside.sort((a, b) => (b.dur ?? 0) - (a.dur ?? 0));
      figures.long.push({
        startMs: (task.ts - origin) / 1000,
        ms: wall,
        cpuMs: task.tdur === undefined ? undefined : task.tdur / 1000,
        parts: inside.slice(0, 3).map((e) => `${label(e)} ${((e.dur ?? 0) / 1000).toFixed(0)} ms`),
      });
    }
  }
  figures.long.sort((a, b) => a.startMs - b.startMs);
  return figures;
}
