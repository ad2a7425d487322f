import { defineConfig } from "@playwright/test";
import { chromiumLaunchOptions } from "./chromium-launch";

// End-to-end tests run against the real local service, which also serves the
// built client (scripts/e2e.sh starts it and exports E2E_BASE_URL).
export default defineConfig({
  testDir: "./e2e",
  timeout: 60_000,
  expect: { timeout: 15_000 },
  fullyParallel: false,
  workers: 1,
  retries: 0,
  reporter: [["list"]],
  use: {
    baseURL: process.env.E2E_BASE_URL ?? "http://127.0.0.1:18787",
    trace: "retain-on-failure",
    launchOptions: chromiumLaunchOptions(["--autoplay-policy=no-user-gesture-required"]),
  },
});
