import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { expect } from "@playwright/test";
import { email, password } from "./session";

export const baseURL = process.env.E2E_BASE_URL ?? "http://127.0.0.1:18787";

const clientDir = fileURLToPath(new URL("..", import.meta.url));

/** A folder of this run (beside the service's data when scripts/e2e.sh runs us), removed with it. */
export function runFolder(name: string): string {
  const root = process.env.E2E_DATA
    ? path.dirname(process.env.E2E_DATA)
    : mkdtempSync(path.join(tmpdir(), "sonvera-e2e-"));
  const dir = path.join(root, name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

/** Builds the client with extra settings into a folder of its own. */
export function buildClientVariant(name: string, settings: Record<string, string>): string {
  const out = runFolder(name);
  execFileSync("npx", ["vite", "build", "--outDir", out, "--emptyOutDir", "--logLevel", "error"], {
    cwd: clientDir,
    stdio: "inherit",
    env: { ...process.env, VITE_BACKEND_URL: baseURL, ...settings },
  });
  return out;
}

/** Builds the extension (as `make extension` does) for this run's service. */
export function buildExtension(): string {
  const out = path.join(runFolder("extension-build"), "extension");
  execFileSync("node", ["scripts/build-extension.mjs", "--out", out, "--backend", baseURL], {
    cwd: clientDir,
    stdio: "inherit",
  });
  return out;
}

export function requireAccount() {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  expect(password, "E2E_PASSWORD must be set").not.toBe("");
}
