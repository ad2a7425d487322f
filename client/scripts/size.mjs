// Prints the size of the built client (run `npm run build` first): the entry
// script, the style sheet, each route chunk and the total of all scripts and
// style sheets, minified and Brotli-compressed (quality 11, window 2^22, as the
// desktop host's asset bundle stores them).
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

export const ENTRY_GOAL_BYTES = 556_702;

const dist = fileURLToPath(new URL("../dist", import.meta.url));

function brotli(buf) {
  return brotliCompressSync(buf, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: buf.length,
    },
  }).length;
}

function measure(rel) {
  const buf = readFileSync(path.join(dist, rel));
  return { name: rel, min: buf.length, br: brotli(buf) };
}

let html;
try {
  html = readFileSync(path.join(dist, "index.html"), "utf8");
} catch {
  console.error("dist/index.html not found: run `npm run build` first");
  process.exit(1);
}
const entryRel = html.match(/<script[^>]+src="\/(assets\/[^"]+\.js)"/)?.[1];
const cssRel =
  html.match(/<link[^>]+rel="stylesheet"[^>]+href="\/(assets\/[^"]+\.css)"/)?.[1] ??
  html.match(/<link[^>]+href="\/(assets\/[^"]+\.css)"/)?.[1];
if (!entryRel) {
  console.error("no entry script found in dist/index.html");
  process.exit(1);
}

const assets = readdirSync(path.join(dist, "assets"));
const routeChunks = assets
  .filter((f) => /\.lazy-[\w-]{8}\.js$/.test(f))
  .sort()
  .map((f) => `assets/${f}`);
const all = assets.filter((f) => /\.(js|css)$/.test(f)).map((f) => `assets/${f}`);

const fmt = (n) => n.toLocaleString("en-US").padStart(11);
const row = (label, m) => console.log(`${label.padEnd(58)}${fmt(m.min)}${fmt(m.br)}`);

console.log(`${"file".padEnd(58)}${"minified".padStart(11)}${"brotli".padStart(11)}`);
const entry = measure(entryRel);
row(`entry   ${entryRel}`, entry);
if (cssRel) row(`style   ${cssRel}`, measure(cssRel));
for (const rel of routeChunks) row(`route   ${rel}`, measure(rel));
const total = all.map(measure).reduce((a, m) => ({ min: a.min + m.min, br: a.br + m.br }), { min: 0, br: 0 });
row(`total   ${all.length} scripts and style sheets`, total);

const verdict = entry.min <= ENTRY_GOAL_BYTES ? "within" : "OVER";
console.log(
  `\nentry script: ${entry.min.toLocaleString("en-US")} bytes minified, ${verdict} the goal of ${ENTRY_GOAL_BYTES.toLocaleString("en-US")}`,
);
