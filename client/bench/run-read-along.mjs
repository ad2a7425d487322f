#!/usr/bin/env node
// Builds the read-along bench page and runs the Playwright benchmark in
// /usr/bin/chromium. Figures are printed; nothing is asserted.
// Environment: BENCH_FRAMES (default 600), BENCH_NAIVE_FRAMES (default 600).
import { spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const client = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const run = (args) => {
  const r = spawnSync("npx", args, { cwd: client, stdio: "inherit" });
  if (r.status !== 0) process.exit(r.status ?? 1);
};
run(["vite", "build", "--config", "bench/vite.bench.config.ts"]);
run(["playwright", "test", "-c", "bench/playwright.bench.config.ts", ...process.argv.slice(2)]);
