import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

export interface WebKitStep {
  url: string;
  /** The body of an async function run once the page has loaded; what it returns must be JSON. */
  script: string;
}

const pageRunner = fileURLToPath(new URL("./webkit-page.py", import.meta.url));

/** An Xvfb that picks a free display itself, so runs side by side never share one. */
function startXvfb(): Promise<{ display: string; stop: () => void }> {
  return new Promise((resolve, reject) => {
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    });
    let number = "";
    xvfb.stdio[3]!.on("data", (chunk: Buffer) => {
      number += chunk.toString();
      if (number.includes("\n")) resolve({ display: `:${number.trim()}`, stop: () => xvfb.kill() });
    });
    xvfb.on("error", reject);
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

/** Runs the steps in WebKitGTK, the engine of the desktop host, and gives what each script returned. */
export async function inWebKit(steps: WebKitStep[]): Promise<unknown[]> {
  const home = mkdtempSync(path.join(tmpdir(), "sonvera-webkit-"));
  const xvfb = await startXvfb();
  try {
    return await new Promise((resolve, reject) => {
      const runner = spawn("/usr/bin/python3", [pageRunner], {
        env: { ...process.env, DISPLAY: xvfb.display, HOME: home, XDG_RUNTIME_DIR: home, XDG_CACHE_HOME: home },
        stdio: ["pipe", "pipe", "pipe"],
      });
      let out = "";
      let err = "";
      runner.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
      runner.stderr.on("data", (chunk: Buffer) => (err += chunk.toString()));
      runner.on("error", reject);
      runner.on("exit", (code) => {
        if (code === 0) resolve(JSON.parse(out) as unknown[]);
        else reject(new Error(`WebKitGTK page runner ended with ${code}: ${err.slice(-2000)}`));
      });
      runner.stdin.end(JSON.stringify(steps));
    });
  } finally {
    xvfb.stop();
    rmSync(home, { recursive: true, force: true });
  }
}
