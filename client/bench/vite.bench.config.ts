import os from "node:os";
import path from "node:path";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// Builds the standalone read-along bench page (bench/read-along) into
// BENCH_OUT, a folder of one run that run-read-along.mjs makes, serves and
// removes.
const BENCH_OUT = process.env.BENCH_OUT ?? path.join(os.tmpdir(), "sonvera-read-along-bench");

export default defineConfig({
  root: path.resolve(__dirname, "read-along"),
  plugins: [react(), tailwindcss()],
  resolve: { alias: { "@": path.resolve(__dirname, "../src") } },
  build: { outDir: BENCH_OUT, emptyOutDir: true },
  logLevel: "warn",
});
