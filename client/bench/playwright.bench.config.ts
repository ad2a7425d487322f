import { defineConfig } from "@playwright/test";
import { chromiumLaunchOptions } from "../chromium-launch";

const url = `http://127.0.0.1:${process.env.BENCH_PORT ?? 4179}/`;

// Not part of the test suite: run through bench/run-read-along.mjs.
export default defineConfig({
  testDir: ".",
  testMatch: /.*\.bench\.ts/,
  timeout: 20 * 60_000,
  workers: 1,
  reporter: [["line"]],
  webServer: {
    command: "npx vite preview --config bench/vite.bench.config.ts",
    cwd: "..",
    url,
    reuseExistingServer: false,
    timeout: 60_000,
  },
  use: {
    baseURL: url,
    viewport: { width: 1280, height: 800 },
    launchOptions: chromiumLaunchOptions(),
  },
});
