import { test } from "@playwright/test";

// Read-along benchmark in Chromium: opening time, per-frame marking cost and
// long tasks for the real engine and a re-render-everything baseline, in one
// run. Prints figures; goals are compared in the summary, never asserted.
// The same page runs in WebKitGTK through bench/webkit-read-along.py.

interface Bench {
  steadyStart: (words: number, speed: number) => Promise<void>;
  steadyMeasure: (frames: number) => Promise<{ frames: number; scriptMs: number }>;
  steadyStop: () => Promise<number>;
}

const FRAMES = Number(process.env.BENCH_FRAMES ?? 600);
const NAIVE_FRAMES = Number(process.env.BENCH_NAIVE_FRAMES ?? 600);

test("read-along marking", async ({ page }) => {
  await page.goto("/");
  await page.waitForFunction(() => document.title === "read-along bench ready");
  const lines = await page.evaluate(
    ([frames, naiveFrames]) =>
      (window as unknown as { __bench: { runAll: (o: object) => Promise<string[]> } }).__bench.runAll({
        frames,
        naiveFrames,
      }),
    [FRAMES, NAIVE_FRAMES] as const,
  );
  for (const line of lines) console.log(line);

  // Cross-check of the page's own meter with the engine's count of script
  // time over the same kind of window.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const scriptSec = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "ScriptDuration")?.value ?? 0;
  await page.evaluate(() => (window as unknown as { __bench: Bench }).__bench.steadyStart(50_000, 1.5));
  const before = await scriptSec();
  const own = await page.evaluate(
    (frames) => (window as unknown as { __bench: Bench }).__bench.steadyMeasure(frames),
    FRAMES,
  );
  const engineMs = ((await scriptSec()) - before) * 1000;
  await page.evaluate(() => (window as unknown as { __bench: Bench }).__bench.steadyStop());
  console.log(
    `steady playback cross-check, ${own.frames} frames: engine's script time ${(engineMs / own.frames).toFixed(4)} ms per frame (includes the bench's calls), page meter ${(own.scriptMs / own.frames).toFixed(4)} ms per frame`,
  );
});
