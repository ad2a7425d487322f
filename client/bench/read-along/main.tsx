// Standalone page for the read-along benchmark: the real text component and
// marking engine on a synthetic chapter, beside a re-render-everything
// baseline. Driven from read-along.bench.ts through window.__bench.
import "@/styles/globals.css";
import { useLayoutEffect, useMemo, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { layoutChapter, type ChapterTimingSource, type ReadAlongLayout } from "@/components/read-along/read-along-layout";
import { ReadAlongMarks } from "@/components/read-along/read-along-marks";
import { ReadAlongText } from "@/components/read-along/read-along-text";
import { NaiveText } from "./naive-text";
import { syntheticChapter } from "./synthetic-chapter";

const root = createRoot(document.getElementById("app")!);
const FRAME_MS = 1000 / 60;

let longTasks: PerformanceEntry[] = [];
new PerformanceObserver((list) => longTasks.push(...list.getEntries())).observe({ type: "longtask", buffered: false });

const afterPaint = () =>
  new Promise<number>((resolve) =>
    requestAnimationFrame(() => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => resolve(performance.now());
      ch.port2.postMessage(null);
    }),
  );
const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

function stats(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const pick = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  return { n: sorted.length, median: pick(0.5), p95: pick(0.95), max: sorted[sorted.length - 1] ?? 0 };
}

function Shell({ children }: { children: React.ReactNode }) {
  return (
    <div id="scroller" style={{ height: "100vh", overflowY: "auto" }}>
      <div className="mx-auto max-w-[80rem] px-16">{children}</div>
    </div>
  );
}

interface Optimized {
  marks: ReadAlongMarks;
  layout: ReadAlongLayout;
}

function OptimizedView(props: {
  details: ChapterTimingSource;
  onReady: (o: Optimized) => void;
  onProgress: (rendered: number, total: number) => void;
}) {
  const layout = useMemo(() => {
    const t = performance.now();
    const l = layoutChapter(props.details);
    phases.layoutMs = performance.now() - t;
    return l;
  }, [props.details]);
  const marks = useMemo(() => {
    const t = performance.now();
    const m = new ReadAlongMarks(layout);
    phases.indexMs = performance.now() - t;
    return m;
  }, [layout]);
  useLayoutEffect(() => props.onReady({ marks, layout }), [marks, layout, props]);
  return (
    <Shell>
      <ReadAlongText layout={layout} marks={marks} onProgress={props.onProgress} />
    </Shell>
  );
}

let setNaiveM: (m: number) => void = () => {};
function NaiveView({ details }: { details: ChapterTimingSource }) {
  const layout = useMemo(() => layoutChapter(details), [details]);
  const [m, setM] = useState(0);
  setNaiveM = setM;
  return (
    <Shell>
      <NaiveText layout={layout} m={m} />
    </Shell>
  );
}

async function reset() {
  root.render(null);
  await afterPaint();
  longTasks = [];
}

let current: Optimized | null = null;
const phases = { layoutMs: 0, indexMs: 0 };

async function openOptimized(words: number) {
  await reset();
  const details = syntheticChapter(words);
  await afterPaint();
  longTasks = [];
  let allRendered!: () => void;
  const done = new Promise<void>((r) => (allRendered = r));
  let ready!: () => void;
  const isReady = new Promise<void>((r) => (ready = r));
  const t0 = performance.now();
  root.render(
    <OptimizedView
      details={details}
      onReady={(o) => {
        current = o;
        o.marks.update(0);
        ready();
      }}
      onProgress={(n, total) => n >= total && allRendered()}
    />,
  );
  await isReady;
  const firstMarked = (await afterPaint()) - t0;
  const marked = document.querySelector('[data-w="0"]')?.classList.contains("ra-active") ?? false;
  await done;
  const allText = (await afterPaint()) - t0;
  const openLongTasks = longTasks.map((e) => Math.round(e.duration));
  return { words, firstMarkedMs: firstMarked, allTextMs: allText, marked, openLongTasks, ...phases };
}

async function playOptimized(frames: number, startMs: number, speed: number) {
  const o = current!;
  await afterPaint();
  const seekStart = performance.now();
  o.marks.update(startMs);
  const seekMs = performance.now() - seekStart;
  await afterPaint();
  longTasks = [];
  const times: number[] = [];
  const intervals: number[] = [];
  let m = startMs;
  let last = await frame();
  for (let i = 0; i < frames; i++) {
    const now = await frame();
    intervals.push(now - last);
    last = now;
    m += FRAME_MS * speed;
    const t = performance.now();
    o.marks.update(m);
    times.push(performance.now() - t);
  }
  await afterPaint();
  const activeWords = document.querySelectorAll(".ra-word.ra-active").length;
  return {
    seekMs,
    marking: stats(times),
    frameInterval: stats(intervals),
    longTasks: longTasks.map((e) => Math.round(e.duration)),
    activeWords,
    endMs: m,
  };
}

async function openNaive(words: number) {
  await reset();
  const details = syntheticChapter(words);
  await afterPaint();
  longTasks = [];
  const t0 = performance.now();
  flushSync(() => root.render(<NaiveView details={details} />));
  const firstMarked = (await afterPaint()) - t0;
  return { words, firstMarkedMs: firstMarked, openLongTasks: longTasks.map((e) => Math.round(e.duration)) };
}

async function playNaive(frames: number, startMs: number, speed: number) {
  flushSync(() => setNaiveM(startMs));
  await afterPaint();
  longTasks = [];
  const times: number[] = [];
  let m = startMs;
  for (let i = 0; i < frames; i++) {
    await frame();
    m += FRAME_MS * speed;
    const t = performance.now();
    flushSync(() => setNaiveM(m));
    times.push(performance.now() - t);
  }
  const n = longTasks.length;
  return { marking: stats(times), longTaskCount: n };
}

Object.assign(window, { __bench: { openOptimized, playOptimized, openNaive, playNaive, reset } });
document.title = "read-along bench ready";
