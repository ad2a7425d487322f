import path from "node:path";
import { describe, expect, it } from "vitest";
import { folderCycles, folderGraph, ringThrough } from "./folder-cycles.mjs";

const root = "/p/src";

function graphOf(files) {
  const byPath = new Map(Object.entries(files).map(([rel, text]) => [path.join(root, rel), text]));
  const resolve = (spec, from) => {
    const target = path.resolve(path.dirname(from), spec) + ".ts";
    return byPath.has(target) ? target : undefined;
  };
  return folderGraph({ root, files: [...byPath.keys()], read: (f) => byPath.get(f), resolve });
}

describe("folder cycles", () => {
  it.each([
    {
      name: "a ring of type-only imports",
      files: { "a/x.ts": 'import type { T } from "../b/y";', "b/y.ts": 'import { u } from "../a/z";', "a/z.ts": "" },
      rings: [["a", "b"]],
    },
    {
      name: "a ring closed through re-exports and a dynamic import",
      files: { "a/x.ts": 'export * from "../b/y";', "b/y.ts": 'const m = import("../a/x");' },
      rings: [["a", "b"]],
    },
    {
      name: "three folders in a ring with no module cycle",
      files: {
        "a/x.ts": 'import "../b/y";',
        "b/y.ts": 'import type { C } from "../c/z";',
        "c/z.ts": 'import { A } from "../a/w";',
        "a/w.ts": "",
      },
      rings: [["a", "b", "c"]],
    },
    {
      name: "imports flowing one way",
      files: { "a/x.ts": 'import "../b/y";', "b/y.ts": 'import "../c/z";', "c/z.ts": "" },
      rings: [],
    },
    {
      name: "a test reaching back into the folder that imports it",
      files: { "a/x.ts": 'import "../b/y";', "b/y.ts": "", "b/y.test.ts": 'import "../a/x";' },
      rings: [],
    },
    {
      name: "the shared test harness importing a folder that imports it",
      files: { "a/x.ts": 'import "../test/h";', "test/h.ts": 'import "../a/x";' },
      rings: [],
    },
  ])("$name", ({ files, rings }) => {
    expect(folderCycles(graphOf(files))).toEqual(rings);
  });

  it("names one ring through a group in import order", () => {
    const graph = graphOf({ "a/x.ts": 'import "../b/y";', "b/y.ts": 'import "../c/z";', "c/z.ts": 'import "../a/x";' });
    expect(ringThrough(graph, folderCycles(graph)[0])).toEqual(["a", "b", "c", "a"]);
  });
});
