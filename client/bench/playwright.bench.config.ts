import { defineConfig } from "@playwright/test";
import { chromiumLaunchOptions } from "../chromium-launch";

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
    url: "http://127.0.0.1:4179/",
    reuseExistingServer: false,
    timeout: 60_000,
  },
  use: {
    baseURL: "http://127.0.0.1:4179/",
    viewport: { width: 1280, height: 800 },
    launchOptions: chromiumLaunchOptions(),
  },
});
