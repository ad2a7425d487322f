import { test } from "@playwright/test";

// Read-along benchmark in Chromium: opening time, per-frame marking cost and
// long tasks for the real engine and a re-render-everything baseline, in one
// run. Prints figures; goals are compared in the summary, never asserted.
// The same page runs in WebKitGTK through bench/webkit-read-along.py.

const FRAMES = Number(process.env.BENCH_FRAMES ?? 600);
const NAIVE_FRAMES = Number(process.env.BENCH_NAIVE_FRAMES ?? 600);

test("read-along marking", async ({ page }) => {
  await page.goto("/");
  await page.waitForFunction(() => document.title === "read-along bench ready");
  const lines = await page.evaluate(
    ([frames, naiveFrames]) =>
      (window as unknown as { __bench: { runAll: (o: object) => Promise<string[]> } }).__bench.runAll({ frames, naiveFrames }),
    [FRAMES, NAIVE_FRAMES] as const,
  );
  for (const line of lines) console.log(line);
});
