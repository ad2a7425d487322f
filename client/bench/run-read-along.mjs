#!/usr/bin/env node
// Builds the read-along bench page and runs the benchmark: in /usr/bin/chromium
// through Playwright (default), or with --webkit in WebKitGTK under Xvfb.
// Figures are printed; nothing is asserted.
// Environment: BENCH_FRAMES (default 600), BENCH_NAIVE_FRAMES (default 600).
import { spawn, spawnSync } from "node:child_process";
import { createReadStream, mkdtempSync, rmSync, statSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const client = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const webkit = args.includes("--webkit");

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".map": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".mp3": "audio/mpeg",
};

// Cross-origin isolation gives performance.now() microsecond resolution
// (otherwise it is coarsened to 100 us, too coarse for per-frame figures).
// Port 0: the kernel hands out a free port as it binds, so a port found free
// earlier cannot have been taken by another program in the meantime.
function serve(root) {
  const server = http.createServer((req, res) => {
    let file = path.join(root, "index.html");
    try {
      file = path.join(root, path.normalize(decodeURIComponent(new URL(req.url ?? "/", "http://bench").pathname)));
    } catch {
      // An address that does not decode gets the page itself.
    }
    if (!file.startsWith(root + path.sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      file = path.join(root, "index.html");
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
    });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

// Asynchronous, so the page server of this process keeps answering meanwhile.
const runAsync = (cmd, argv) =>
  new Promise((resolve) => {
    const child = spawn(cmd, argv, { cwd: client, stdio: "inherit" });
    child.on("exit", (code) => resolve(code ?? 1));
    child.on("error", () => resolve(1));
  });

// A build folder of this run, so runs side by side on one machine never meet.
const out = mkdtempSync(path.join(os.tmpdir(), "sonvera-read-along-bench-"));
let server;
try {
  const built = spawnSync("npx", ["vite", "build", "--config", "bench/vite.bench.config.ts"], {
    cwd: client,
    stdio: "inherit",
    env: { ...process.env, BENCH_OUT: out },
  });
  if (built.status !== 0) throw new Error("the bench page did not build");
  server = await serve(out);
  const url = `http://127.0.0.1:${server.address().port}/`;
  process.env.BENCH_URL = url;
  if (!webkit) {
    process.exitCode = await runAsync("npx", ["playwright", "test", "-c", "bench/playwright.bench.config.ts", ...args]);
  } else {
    const frames = process.env.BENCH_FRAMES ?? "600";
    const naive = process.env.BENCH_NAIVE_FRAMES ?? "600";
    // The host's Xvfb helper lets Xvfb pick its own free display.
    const script =
      'source ../host/tests/xvfb_lib.sh; scratch_session; start_xvfb || exit 1; /usr/bin/python3 bench/webkit-read-along.py "$@"';
    process.exitCode = await runAsync("bash", ["-c", script, "webkit-read-along", url, frames, naive]);
  }
} finally {
  server?.close();
  rmSync(out, { recursive: true, force: true });
}
