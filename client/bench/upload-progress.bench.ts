import { mkdtempSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { expect, test } from "@playwright/test";

// A 200 MB upload through the upload dialog: how often the job list's percent
// changed, and the long tasks (> 50 ms) the page had meanwhile. Prints
// figures; nothing is asserted about time.
const SIZE_MB = Number(process.env.BENCH_UPLOAD_MB ?? 200);

test("upload progress", async ({ page }) => {
  const dir = mkdtempSync(path.join(tmpdir(), "sonvera-upload-bench-"));
  const file = path.join(dir, "large.pdf");
  writeFileSync(file, "%PDF-1.4\n");
  truncateSync(file, SIZE_MB * 1024 * 1024);
  try {
    await page.goto("/login");
    await page.getByPlaceholder("Email").fill(process.env.E2E_EMAIL ?? "");
    await page.getByPlaceholder("Password").fill(process.env.E2E_PASSWORD ?? "");
    await page.getByRole("button", { name: "Continue with email" }).click();
    await expect(page).toHaveURL(/\/home$/);
    await page.getByRole("button", { name: "Start sonvera" }).click();
    await page.getByRole("menuitem", { name: "Upload a file" }).click();
    const dialog = page.getByRole("dialog");

    await page.evaluate(() => {
      const w = window as unknown as { __bench: { longTasks: number[]; percents: string[]; start: number } };
      w.__bench = { longTasks: [], percents: [], start: performance.now() };
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) w.__bench.longTasks.push(e.duration);
      }).observe({ type: "longtask" });
      new MutationObserver(() => {
        const m = document.body.textContent?.match(/(\d+)% uploaded/);
        if (m && w.__bench.percents.at(-1) !== m[1]) w.__bench.percents.push(m[1]);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const started = Date.now();
    await dialog.locator('input[type="file"]').setInputFiles(file);
    await expect(dialog.getByRole("listitem").first()).toContainText(/Upload Complete|Upload error/, {
      timeout: 9 * 60_000,
    });
    const seconds = (Date.now() - started) / 1000;
    const r = await page.evaluate(() => (window as unknown as { __bench: { longTasks: number[]; percents: string[] } }).__bench);
    const longest = r.longTasks.length ? Math.max(...r.longTasks) : 0;
    console.log(`upload of ${SIZE_MB} MB: ${seconds.toFixed(1)} s, ${(SIZE_MB / seconds).toFixed(1)} MB/s`);
    console.log(`percent values shown: ${r.percents.length} (first ${r.percents[0]}, last ${r.percents.at(-1)})`);
    console.log(`long tasks during the upload: ${r.longTasks.length}, longest ${longest.toFixed(0)} ms`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
