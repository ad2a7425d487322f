// Standalone page for the read-along benchmark: the real text component and
// marking engine on a synthetic chapter, beside a re-render-everything
// baseline, and the steady-playback view (text and seek bar following the
// player) with all of the page's script counted. Driven from
// read-along.bench.ts through window.__bench.
import { rawRequestAnimationFrame, scriptMeter } from "./script-meter";
import "@/styles/globals.css";
import { useLayoutEffect, useMemo, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { SeekBar } from "@/components/play-bar/seek-bar";
import { useReadAlongMarksFollowPlayer } from "@/components/read-along/read-along-content";
import { layoutChapter, type ChapterTimingSource, type ReadAlongLayout } from "@/lib/read-along/layout";
import { ReadAlongMarks } from "@/components/read-along/read-along-marks";
import { ReadAlongText } from "@/components/read-along/read-along-text";
import { audioPlayer } from "@/lib/audio-player";
import { IDLE_PLAYER_STATE } from "@/lib/player-base";
import { NaiveText } from "./naive-text";
import { syntheticChapter } from "./synthetic-chapter";

const root = createRoot(document.getElementById("app")!);
const FRAME_MS = 1000 / 60;

let longTasks: PerformanceEntry[] = [];
// Not every engine reports long tasks (WebKit does not); then the longest
// frame interval stands in for them.
const LONG_TASKS_SUPPORTED = PerformanceObserver.supportedEntryTypes?.includes("longtask") ?? false;
if (LONG_TASKS_SUPPORTED) {
  new PerformanceObserver((list) => longTasks.push(...list.getEntries())).observe({
    type: "longtask",
    buffered: false,
  });
}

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
  // The same positions again in one tight loop: a mean per update that does
  // not depend on the timer's resolution.
  const positions = Array.from({ length: frames }, (_, i) => startMs + FRAME_MS * speed * (i + 1));
  o.marks.update(startMs);
  const t0 = performance.now();
  for (const p of positions) o.marks.update(p);
  const batchedMeanMs = (performance.now() - t0) / frames;
  return {
    batchedMeanMs,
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
  return { marking: stats(times), longTaskCount: longTasks.length };
}

// Steady playback: the player is a clock, so every frame has a new position
// as it would while a sound plays.
const clock = { startMs: 0, at: 0, speed: 1.5, running: false };
const clockMs = () => clock.startMs + (clock.running ? (performance.now() - clock.at) * clock.speed : 0);
audioPlayer.getPosition = () => clockMs() / 1000;
const PLAYING_STATE = { ...IDLE_PLAYER_STATE, playing: true, duration: 50_000 * 0.3 };
audioPlayer.getState = () => (clock.running ? PLAYING_STATE : IDLE_PLAYER_STATE);

function PlaybackView({ details, onRendered }: { details: ChapterTimingSource; onRendered: () => void }) {
  const layout = useMemo(() => layoutChapter(details), [details]);
  const marks = useMemo(() => new ReadAlongMarks(layout), [layout]);
  useReadAlongMarksFollowPlayer(marks);
  return (
    <div style={{ display: "grid", gridTemplateRows: "1fr auto", height: "100vh" }}>
      <div style={{ overflowY: "auto", minHeight: 0 }}>
        <div className="mx-auto max-w-[80rem] px-16">
          <ReadAlongText layout={layout} marks={marks} onProgress={(n, total) => n >= total && onRendered()} />
        </div>
      </div>
      <footer className="px-8 py-4">
        <SeekBar />
      </footer>
    </div>
  );
}

const rawFrame = () => new Promise<number>((resolve) => rawRequestAnimationFrame(resolve));

/** Opens the view and lets it play for a second. */
async function steadyStart(words: number, speed: number) {
  await reset();
  clock.running = false;
  let rendered!: () => void;
  const done = new Promise<void>((r) => (rendered = r));
  root.render(<PlaybackView details={syntheticChapter(words)} onRendered={() => rendered()} />);
  await done;
  Object.assign(clock, { startMs: words * 150, at: performance.now(), speed, running: true });
  for (let i = 0; i < 60; i++) await rawFrame();
}

/** Script of every kind over the next frames of steady playback. */
async function steadyMeasure(frames: number) {
  const t0 = await rawFrame();
  const script0 = scriptMeter.totalMs();
  const kinds0 = scriptMeter.byKind();
  for (let i = 0; i < frames; i++) await rawFrame();
  const elapsedMs = (await rawFrame()) - t0;
  const kinds = Object.entries(scriptMeter.byKind())
    .map(([kind, spent]) => [kind, spent - kinds0[kind as keyof typeof kinds0]] as const)
    .filter(([, spent]) => spent > 0);
  return { frames: frames + 1, scriptMs: scriptMeter.totalMs() - script0, elapsedMs, kinds };
}

async function steadyStop() {
  clock.running = false;
  const activeWords = document.querySelectorAll(".ra-word.ra-active").length;
  await reset();
  return activeWords;
}

async function steadyPlayback(words: number, frames: number, speed: number) {
  await steadyStart(words, speed);
  const measured = await steadyMeasure(frames);
  return { ...measured, activeWords: await steadyStop() };
}

type Stats = ReturnType<typeof stats>;
const ms = (v: number) => `${v.toFixed(v < 1 ? 4 : 1)} ms`;
const fmt = (s: Stats) => `median ${ms(s.median)}, p95 ${ms(s.p95)}, max ${ms(s.max)} (n=${s.n})`;
const tasks = (list: number[]) => (LONG_TASKS_SUPPORTED ? `[${list.join(", ")}]` : "n/a in this engine");

/** The whole benchmark; returns the report lines. */
async function runAll({ frames = 600, naiveFrames = 600, speed = 1.5 } = {}): Promise<string[]> {
  const lines: string[] = [
    `engine: ${navigator.userAgent}`,
    `timer resolution: cross-origin isolated = ${String(crossOriginIsolated)}`,
  ];
  const say = (line: string) => lines.push(line);
  const opening = (name: string, o: Awaited<ReturnType<typeof openOptimized>>) =>
    say(
      `${name}: first marked frame ${ms(o.firstMarkedMs)}, all text ${ms(o.allTextMs)} (layout tables ${ms(o.layoutMs)}, interval index ${ms(o.indexMs)}), first word marked: ${o.marked}, long tasks while opening ${tasks(o.openLongTasks)}`,
    );

  // The first opening pays for code compilation ("cold"); later ones are the steady state.
  const cold = await openOptimized(20_000);
  opening("optimized 20,000 words, cold", cold);
  const open20 = await openOptimized(20_000);
  opening("optimized 20,000 words", open20);
  const open50 = await openOptimized(50_000);
  opening("optimized 50,000 words", open50);

  // Start mid-chapter: the jump there is a seek across ~25,000 words.
  const startMs = 25_000 * 300;
  const play = await playOptimized(frames, startMs, speed);
  say(
    `optimized playback (${frames} frames at ${speed}x): marking per frame ${fmt(play.marking)}; batched mean ${ms(play.batchedMeanMs)}; seek to mid-chapter ${ms(play.seekMs)}`,
  );
  say(
    `  frame interval ${fmt(play.frameInterval)}; long tasks during playback: ${tasks(play.longTasks)}; marked words at end: ${play.activeWords}`,
  );

  const naiveOpen = await openNaive(50_000);
  say(
    `naive 50,000 words: first marked frame ${ms(naiveOpen.firstMarkedMs)}, long tasks while opening ${tasks(naiveOpen.openLongTasks)}`,
  );
  const naive = await playNaive(naiveFrames, startMs, speed);
  say(
    `naive playback (${naiveFrames} frames): marking per frame ${fmt(naive.marking)}; long tasks: ${LONG_TASKS_SUPPORTED ? naive.longTaskCount : "n/a"}`,
  );
  await reset();

  const steady = await steadyPlayback(50_000, frames, speed);
  const steadyMean = steady.scriptMs / steady.frames;
  say(
    `steady playback, 50,000 words with the seek bar (${steady.frames} frames at ${speed}x): all script ${ms(steady.scriptMs)} in ${ms(steady.elapsedMs)}, mean ${ms(steadyMean)} per frame (${steady.kinds.map(([kind, spent]) => `${kind} ${ms(spent / steady.frames)}`).join(", ")}); marked words at end: ${steady.activeWords}`,
  );

  const perFrame = Math.max(play.marking.median, play.batchedMeanMs, 1e-6);
  say("summary:");
  say(`  marking p95 ${ms(play.marking.p95)}, batched mean ${ms(play.batchedMeanMs)} (goal <= 1 ms p95)`);
  say(
    `  naive/optimized: median x${(naive.marking.median / perFrame).toFixed(0)}, p95 x${(naive.marking.p95 / Math.max(play.marking.p95, 1e-6)).toFixed(0)} (goal >= 100)`,
  );
  say(
    `  long tasks during playback: ${LONG_TASKS_SUPPORTED ? play.longTasks.length : `n/a; longest frame interval ${ms(play.frameInterval.max)}`} (goal 0)`,
  );
  say(`  steady playback, all script: mean ${ms(steadyMean)} per frame (goal <= 1 ms)`);
  say(
    `  open 50,000 words: ${ms(open50.firstMarkedMs)} (goal <= 1500 ms); 20,000 words: ${ms(open20.firstMarkedMs)}, cold ${ms(cold.firstMarkedMs)} (goal <= 500 ms)`,
  );
  return lines;
}

Object.assign(window, {
  __bench: {
    openOptimized,
    playOptimized,
    openNaive,
    playNaive,
    steadyStart,
    steadyMeasure,
    steadyStop,
    reset,
    runAll,
  },
});
document.title = "read-along bench ready";
