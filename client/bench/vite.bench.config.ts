import os from "node:os";
import path from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// Builds the standalone read-along bench page (bench/read-along) into a
// temporary folder and serves it with `vite preview`. Folder and port follow
// BENCH_PORT (run-read-along.mjs picks a free one), so runs side by side on
// one machine do not meet.
export const BENCH_PORT = Number(process.env.BENCH_PORT ?? 4179);
export const BENCH_OUT = path.join(os.tmpdir(), `sonvera-read-along-bench-${BENCH_PORT}`);

export default defineConfig({
  root: path.resolve(__dirname, "read-along"),
  plugins: [react(), tailwindcss()],
  resolve: { alias: { "@": path.resolve(__dirname, "../src") } },
  build: { outDir: BENCH_OUT, emptyOutDir: true },
  // Cross-origin isolation gives performance.now() microsecond resolution
  // (otherwise it is coarsened to 100 us, too coarse for per-frame figures).
  preview: {
    port: BENCH_PORT,
    strictPort: true,
    host: "127.0.0.1",
    headers: { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" },
  },
  logLevel: "warn",
});
