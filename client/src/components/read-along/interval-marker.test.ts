import { IntervalMarker } from "./interval-marker";

function activeSet(marker: IntervalMarker): number[] {
  const out: number[] = [];
  for (let i = 0; i < marker.size; i++) if (marker.isActive(i)) out.push(i);
  return out;
}

describe("IntervalMarker", () => {
  // Words 0..2 with a pause between 1 and 2, an overlap of 2 and 3, then 4
  // starting exactly where 3 ends.
  const starts = [0, 100, 300, 350, 500];
  const ends = [100, 200, 400, 500, 600];

  it.each([
    { m: -1, active: [], why: "before the first start" },
    { m: 0, active: [0], why: "start is included" },
    { m: 99.999, active: [0], why: "just before the end" },
    { m: 100, active: [1], why: "end is excluded, next starts there" },
    { m: 250, active: [], why: "in a gap" },
    { m: 360, active: [2, 3], why: "overlapping intervals are both marked" },
    { m: 500, active: [4], why: "end of one is the start of the next" },
    { m: 600, active: [], why: "at the last end" },
    { m: 10_000, active: [], why: "after the last end" },
  ])("m=$m: $why", ({ m, active }) => {
    // Same answer whether reached from the start, from the end, or directly.
    const forward = new IntervalMarker(starts, ends);
    for (const step of [-5, 50, 150, 320, m]) forward.update(step);
    const backward = new IntervalMarker(starts, ends);
    backward.update(700);
    backward.update(m);
    const direct = new IntervalMarker(starts, ends);
    direct.update(m);
    expect(activeSet(forward)).toEqual(active);
    expect(activeSet(backward)).toEqual(active);
    expect(activeSet(direct)).toEqual(active);
    expect(direct.count).toBe(active.length);
  });

  it("reports each change exactly once", () => {
    const marker = new IntervalMarker(starts, ends);
    const changes: [number, boolean][] = [];
    marker.update(360, (i, on) => changes.push([i, on]));
    marker.update(360, (i, on) => changes.push([i, on]));
    marker.update(100, (i, on) => changes.push([i, on]));
    const sorted = (list: [number, boolean][]) => [...list].sort((x, y) => x[0] - y[0]);
    // First move turns 2 and 3 on; repeating it changes nothing; the jump
    // back turns them off and 1 on.
    expect(sorted(changes.slice(0, 2))).toEqual([
      [2, true],
      [3, true],
    ]);
    expect(sorted(changes.slice(2))).toEqual([
      [1, true],
      [2, false],
      [3, false],
    ]);
    expect(changes).toHaveLength(5);
  });

  it("matches the plain rule on random overlapping intervals and jumps", () => {
    let seed = 7;
    const rand = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    const n = 400;
    const s: number[] = [];
    const e: number[] = [];
    for (let i = 0; i < n; i++) {
      const a = Math.floor(rand() * 1000);
      // Some empty and some inverted intervals, which must never be marked.
      const len = Math.floor(rand() * 60) - 5;
      s.push(a);
      e.push(a + len);
    }
    const marker = new IntervalMarker(s, e);
    for (let step = 0; step < 300; step++) {
      const m = rand() < 0.2 ? Math.floor(rand() * 1100) - 50 : Math.floor(rand() * 1000);
      marker.update(m);
      const expected = s.flatMap((st, i) => (st <= m && m < e[i] ? [i] : []));
      expect(activeSet(marker)).toEqual(expected);
    }
  });
});
