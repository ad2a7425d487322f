import { test, type Page } from "@playwright/test";

// Read-along benchmark: opening time, per-frame marking cost and long tasks
// for the real engine and a re-render-everything baseline, in one run.
// Prints figures; goals are compared in the summary, never asserted.

const FRAMES = Number(process.env.BENCH_FRAMES ?? 600);
const NAIVE_FRAMES = Number(process.env.BENCH_NAIVE_FRAMES ?? 600);
const SPEED = 1.5;

interface Stats {
  n: number;
  median: number;
  p95: number;
  max: number;
}

const ms = (v: number) => `${v.toFixed(v < 1 ? 4 : 1)} ms`;
const fmt = (s: Stats) => `median ${ms(s.median)}, p95 ${ms(s.p95)}, max ${ms(s.max)} (n=${s.n})`;

async function call<T>(page: Page, fn: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([name, a]) => (window as unknown as { __bench: Record<string, (...x: unknown[]) => Promise<unknown>> }).__bench[name as string](...(a as unknown[])),
    [fn, args] as const,
  ) as Promise<T>;
}

test("read-along marking", async ({ page }) => {
  await page.goto("/");
  await page.waitForFunction(() => document.title === "read-along bench ready");
  const lines: string[] = [];
  const say = (s: string) => {
    lines.push(s);
    console.log(s);
  };

  type Open = {
    words: number;
    firstMarkedMs: number;
    allTextMs: number;
    marked: boolean;
    openLongTasks: number[];
    layoutMs: number;
    indexMs: number;
  };
  type Play = { seekMs: number; marking: Stats; frameInterval: Stats; longTasks: number[]; activeWords: number; endMs: number };

  // The first opening pays for code compilation; it is reported as "cold",
  // the later ones are the steady state.
  const cold = await call<Open>(page, "openOptimized", 20_000);
  say(`optimized 20,000 words, cold: first marked frame ${ms(cold.firstMarkedMs)}, all text ${ms(cold.allTextMs)}, long tasks while opening [${cold.openLongTasks.join(", ")}]`);

  const open20 = await call<Open>(page, "openOptimized", 20_000);
  say(`optimized 20,000 words: first marked frame ${ms(open20.firstMarkedMs)}, all text ${ms(open20.allTextMs)} (layout tables ${ms(open20.layoutMs)}, interval index ${ms(open20.indexMs)}), long tasks while opening [${open20.openLongTasks.join(", ")}]`);

  const open50 = await call<Open>(page, "openOptimized", 50_000);
  say(`optimized 50,000 words: first marked frame ${ms(open50.firstMarkedMs)}, all text ${ms(open50.allTextMs)} (layout tables ${ms(open50.layoutMs)}, interval index ${ms(open50.indexMs)}), first word marked: ${open50.marked}, long tasks while opening [${open50.openLongTasks.join(", ")}]`);

  // Start mid-chapter: the jump there is a seek across ~25,000 words.
  const startMs = 25_000 * 300;
  const play = await call<Play>(page, "playOptimized", FRAMES, startMs, SPEED);
  say(`optimized playback (${FRAMES} frames at ${SPEED}x): marking ${fmt(play.marking)}; seek to mid-chapter ${ms(play.seekMs)}`);
  say(`  frame interval ${fmt(play.frameInterval)}; long tasks during playback: ${play.longTasks.length} [${play.longTasks.join(", ")}]; marked words at end: ${play.activeWords}`);

  const naiveOpen = await call<{ firstMarkedMs: number; openLongTasks: number[] }>(page, "openNaive", 50_000);
  say(`naive 50,000 words: first marked frame ${ms(naiveOpen.firstMarkedMs)}, long tasks while opening [${naiveOpen.openLongTasks.join(", ")}]`);
  const naive = await call<{ marking: Stats; longTaskCount: number }>(page, "playNaive", NAIVE_FRAMES, startMs, SPEED);
  say(`naive playback (${NAIVE_FRAMES} frames): marking ${fmt(naive.marking)}; long tasks: ${naive.longTaskCount}`);

  const ratio = naive.marking.median / Math.max(play.marking.median, 1e-6);
  const ratio95 = naive.marking.p95 / Math.max(play.marking.p95, 1e-6);
  say("summary:");
  say(`  marking p95 ${ms(play.marking.p95)} (goal <= 1 ms)`);
  say(`  naive/optimized: median x${ratio.toFixed(0)}, p95 x${ratio95.toFixed(0)} (goal >= 100)`);
  say(`  long tasks during playback: ${play.longTasks.length} (goal 0)`);
  say(`  open 50,000 words: ${ms(open50.firstMarkedMs)} (goal <= 1500 ms); 20,000 words: ${ms(open20.firstMarkedMs)}, cold ${ms(cold.firstMarkedMs)} (goal <= 500 ms)`);
  say(`  long tasks while opening 50,000 words: ${open50.openLongTasks.length}`);
  await call(page, "reset");
});
