// Builds the client twice and prints the size of each build: the entry
// script, the style sheet, each route chunk and the total of all scripts and
// style sheets, minified and Brotli-compressed (quality 11, window 2^22, as
// the desktop host's asset bundle stores them). One build has no outside
// service configured, as local builds do; the other has every one of them
// (analytics, experiments, error reporting, session recording, feedback), as
// a production build does. The entry script must stay within its goal in both.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

export const ENTRY_GOAL_BYTES = 556_702;

// Placeholders in the forms the real settings have; nothing is contacted at build time.
const EVERY_OUTSIDE_SERVICE = {
  VITE_AMPLITUDE_API_KEY: "0123456789abcdef0123456789abcdef",
  VITE_AMPLITUDE_DEPLOYMENT_KEY: "client-0123456789abcdef0123456789abcdef",
  VITE_SENTRY_DSN: "https://0123456789abcdef0123456789abcdef@o1.ingest.example.invalid/1",
  VITE_CLARITY_PROJECT_ID: "abcdefghij",
  VITE_USERSNAP_SPACE_API_KEY: "01234567-89ab-cdef-0123-456789abcdef",
  VITE_USERSNAP_PROJECT_API_KEY: "fedcba98-7654-3210-fedc-ba9876543210",
};
const NO_OUTSIDE_SERVICE = Object.fromEntries(Object.keys(EVERY_OUTSIDE_SERVICE).map((name) => [name, ""]));

const clientDir = fileURLToPath(new URL("..", import.meta.url));

function brotli(buf) {
  return brotliCompressSync(buf, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: buf.length,
    },
  }).length;
}

function build(outDir, settings) {
  execFileSync("npx", ["vite", "build", "--outDir", outDir, "--emptyOutDir", "--logLevel", "error"], {
    cwd: clientDir,
    stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, ...settings },
  });
}

const fmt = (n) => n.toLocaleString("en-US").padStart(11);

/** Prints one build's table; gives the entry script's minified size. */
function report(dist) {
  const measure = (rel) => {
    const buf = readFileSync(path.join(dist, rel));
    return { min: buf.length, br: brotli(buf) };
  };
  const row = (label, m) => console.log(`${label.padEnd(58)}${fmt(m.min)}${fmt(m.br)}`);
  const html = readFileSync(path.join(dist, "index.html"), "utf8");
  const entryRel = html.match(/<script[^>]+src="\/(assets\/[^"]+\.js)"/)?.[1];
  const cssRel =
    html.match(/<link[^>]+rel="stylesheet"[^>]+href="\/(assets\/[^"]+\.css)"/)?.[1] ??
    html.match(/<link[^>]+href="\/(assets\/[^"]+\.css)"/)?.[1];
  if (!entryRel) throw new Error(`no entry script found in ${dist}/index.html`);
  const assets = readdirSync(path.join(dist, "assets"));
  const routeChunks = assets
    .filter((f) => /\.lazy-[\w-]{8}\.js$/.test(f))
    .sort()
    .map((f) => `assets/${f}`);
  const all = assets.filter((f) => /\.(js|css)$/.test(f)).map((f) => `assets/${f}`);

  console.log(`${"file".padEnd(58)}${"minified".padStart(11)}${"brotli".padStart(11)}`);
  const entry = measure(entryRel);
  row(`entry   ${entryRel}`, entry);
  if (cssRel) row(`style   ${cssRel}`, measure(cssRel));
  for (const rel of routeChunks) row(`route   ${rel}`, measure(rel));
  const total = all.map(measure).reduce((a, m) => ({ min: a.min + m.min, br: a.br + m.br }), { min: 0, br: 0 });
  row(`total   ${all.length} scripts and style sheets`, total);
  return entry.min;
}

const work = mkdtempSync(path.join(tmpdir(), "sonvera-size-"));
try {
  const verdicts = [];
  for (const [label, settings] of [
    ["without outside services", NO_OUTSIDE_SERVICE],
    ["with every outside service", EVERY_OUTSIDE_SERVICE],
  ]) {
    const dist = path.join(work, label.replace(/\W+/g, "-"));
    build(dist, settings);
    console.log(`\n== ${label}`);
    const entry = report(dist);
    const verdict = entry <= ENTRY_GOAL_BYTES ? "within" : "OVER";
    verdicts.push(`entry script ${label}: ${entry.toLocaleString("en-US")} bytes minified, ${verdict} the goal`);
  }
  console.log(`\nentry goal: ${ENTRY_GOAL_BYTES.toLocaleString("en-US")} bytes minified`);
  for (const line of verdicts) console.log(line);
} finally {
  rmSync(work, { recursive: true, force: true });
}
