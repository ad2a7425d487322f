import { defineConfig } from "@playwright/test";
import { chromiumLaunchOptions } from "../chromium-launch";

// Not part of the test suite: `bash scripts/e2e.sh --config bench/playwright.upload.config.ts`
// runs it against a fresh local service.
export default defineConfig({
  testDir: ".",
  testMatch: /upload-progress\.bench\.ts/,
  timeout: 10 * 60_000,
  expect: { timeout: 30_000 },
  workers: 1,
  reporter: [["line"]],
  use: {
    baseURL: process.env.E2E_BASE_URL,
    viewport: { width: 1280, height: 800 },
    launchOptions: chromiumLaunchOptions(),
  },
});
