// Fails when the folders of src/ import each other in a ring. Module-level
// cycle rules miss a ring that closes through different files of the same
// folders, and most of them skip type-only imports; both still tie the
// folders together, so every import form counts here, `import type` included.
// Tests and the shared test harness are left out: they reach across layers on
// purpose to build their fixtures.
import path from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

const SOURCE = /\.(ts|tsx|mts|js|mjs)$/;
const TEST = /\.test\.(ts|tsx)$/;

function isChecked(file, root) {
  const rel = path.relative(root, file).split(path.sep).join("/");
  return SOURCE.test(file) && !file.endsWith(".d.ts") && !TEST.test(file) && !rel.startsWith("test/");
}

/** Every specifier a file names: static, type-only, re-exports and dynamic imports. */
export function importedSpecifiers(text) {
  return ts.preProcessFile(text, true, true).importedFiles.map((f) => f.fileName);
}

/** The folder graph of the files under `root` (folder → folders it imports), as relative paths. */
export function folderGraph({ root, files, read, resolve }) {
  const graph = new Map();
  const folderOf = (file) => path.relative(root, path.dirname(file)).split(path.sep).join("/") || ".";
  for (const file of files.filter((f) => isChecked(f, root))) {
    const from = folderOf(file);
    if (!graph.has(from)) graph.set(from, new Set());
    for (const spec of importedSpecifiers(read(file))) {
      const target = resolve(spec, file);
      if (!target || !target.startsWith(root + path.sep) || !isChecked(target, root)) continue;
      const to = folderOf(target);
      if (to !== from) graph.get(from).add(to);
    }
  }
  return graph;
}

/** Groups of two or more folders that reach each other (Tarjan's strongly connected components). */
export function folderCycles(graph) {
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  let next = 0;
  const visit = (v) => {
    index.set(v, next);
    low.set(v, next);
    next += 1;
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) {
        low.set(v, Math.min(low.get(v), index.get(w)));
      }
    }
    if (low.get(v) === index.get(v)) {
      const group = [];
      let w;
      do {
        w = stack.pop();
        onStack.delete(w);
        group.push(w);
      } while (w !== v);
      if (group.length > 1) groups.push(group.sort());
    }
  };
  for (const v of [...graph.keys()].sort()) if (!index.has(v)) visit(v);
  return groups;
}

/** One ring through the group, for the message: a → b → … → a. */
export function ringThrough(graph, group) {
  const members = new Set(group);
  const start = group[0];
  const seen = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const v = queue.shift();
    for (const w of graph.get(v) ?? []) {
      if (!members.has(w)) continue;
      if (w === start) {
        const ring = [start];
        for (let u = v; u !== start; u = seen.get(u)) ring.splice(1, 0, u);
        return [...ring, start];
      }
      if (!seen.has(w)) {
        seen.set(w, v);
        queue.push(w);
      }
    }
  }
  return group;
}

/** Reads the project through its tsconfig, so `@/` paths resolve as the compiler does. */
export function projectGraph(projectDir) {
  const configPath = path.join(projectDir, "tsconfig.json");
  const config = ts.getParsedCommandLineOfConfigFile(
    configPath,
    {},
    { ...ts.sys, onUnRecoverableConfigFileDiagnostic: () => {} },
  );
  if (!config) throw new Error(`cannot read ${configPath}`);
  const root = path.join(projectDir, "src");
  const resolve = (spec, from) =>
    ts.resolveModuleName(spec, from, config.options, ts.sys).resolvedModule?.resolvedFileName;
  const files = config.fileNames.map((f) => path.resolve(f)).filter((f) => f.startsWith(root + path.sep));
  return folderGraph({ root, files, read: (f) => ts.sys.readFile(f) ?? "", resolve });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
  const graph = projectGraph(projectDir);
  const cycles = folderCycles(graph);
  for (const group of cycles) {
    console.error(`folders tied in a ring: ${group.join(", ")} (for one: ${ringThrough(graph, group).join(" → ")})`);
  }
  if (cycles.length > 0) process.exit(1);
  console.log(`no folder cycles among ${graph.size} folders`);
}
