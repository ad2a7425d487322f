import { defineConfig } from "@playwright/test";
import { chromiumLaunchOptions } from "../chromium-launch";

// Not part of the test suite: bench/run-read-along.mjs builds and serves the
// page and gives its address in BENCH_URL.
export default defineConfig({
  testDir: ".",
  testMatch: /read-along\.bench\.ts/,
  timeout: 20 * 60_000,
  workers: 1,
  reporter: [["line"]],
  use: {
    baseURL: process.env.BENCH_URL,
    viewport: { width: 1280, height: 800 },
    launchOptions: chromiumLaunchOptions(),
  },
});
