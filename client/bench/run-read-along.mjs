#!/usr/bin/env node
// Builds the read-along bench page and runs the benchmark: in /usr/bin/chromium
// through Playwright (default), or with --webkit in WebKitGTK under Xvfb.
// Figures are printed; nothing is asserted.
// Environment: BENCH_FRAMES (default 600), BENCH_NAIVE_FRAMES (default 600),
// BENCH_PORT (default: a free port).
import { spawn, spawnSync } from "node:child_process";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";

// A port nobody uses, unless one is given; the page's build folder follows it.
if (!process.env.BENCH_PORT) {
  process.env.BENCH_PORT = await new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(String(port)));
    });
    probe.on("error", reject);
  });
}

const client = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const webkit = args.includes("--webkit");
const run = (cmd, argv) => {
  const r = spawnSync(cmd, argv, { cwd: client, stdio: "inherit" });
  if (r.status !== 0) process.exit(r.status ?? 1);
};

run("npx", ["vite", "build", "--config", "bench/vite.bench.config.ts"]);
if (!webkit) {
  run("npx", ["playwright", "test", "-c", "bench/playwright.bench.config.ts", ...args]);
} else {
  const url = `http://127.0.0.1:${process.env.BENCH_PORT}/`;
  const preview = spawn("npx", ["vite", "preview", "--config", "bench/vite.bench.config.ts"], {
    cwd: client,
    stdio: "ignore",
    detached: true,
  });
  const stop = () => {
    try {
      process.kill(-preview.pid, "SIGTERM");
    } catch {
      /* already gone */
    }
  };
  try {
    let up = false;
    for (let i = 0; i < 100 && !up; i++) {
      await new Promise((r) => setTimeout(r, 200));
      up = await fetch(url).then(
        (r) => r.ok,
        () => false,
      );
    }
    if (!up) throw new Error("bench page did not come up");
    const frames = process.env.BENCH_FRAMES ?? "600";
    const naive = process.env.BENCH_NAIVE_FRAMES ?? "600";
    const r = spawnSync("xvfb-run", ["-a", "/usr/bin/python3", "bench/webkit-read-along.py", url, frames, naive], {
      cwd: client,
      stdio: "inherit",
    });
    process.exitCode = r.status ?? 1;
  } finally {
    stop();
  }
}
