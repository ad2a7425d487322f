// Tracks which of a fixed set of half-open intervals [start, end) hold a
// moving position. An interval changes state only when the position crosses
// its start or its end, so each update looks only at the boundaries passed
// since the previous position: O(log n + crossings) instead of O(n).

export type MarkChange = (index: number, active: boolean) => void;

function sortedOrder(values: ArrayLike<number>): { order: Uint32Array; sorted: Float64Array } {
  const n = values.length;
  const order = new Uint32Array(n);
  for (let i = 0; i < n; i++) order[i] = i;
  // NaN never satisfies start <= m (nor end <= m): sort it past everything.
  const key = (i: number) => (Number.isNaN(values[i]) ? Infinity : values[i]);
  // Timings arrive in reading order, so they are nearly always sorted
  // already; a comparator sort over 50,000 entries costs ~100 ms.
  let sortedAlready = true;
  for (let i = 1; i < n && sortedAlready; i++) sortedAlready = key(i - 1) <= key(i);
  if (!sortedAlready) order.sort((a, b) => key(a) - key(b) || a - b);
  const sorted = new Float64Array(n);
  for (let i = 0; i < n; i++) sorted[i] = key(order[i]);
  return { order, sorted };
}

/** Number of entries <= m in an ascending array. */
function countAtMost(sorted: Float64Array, m: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (sorted[mid] <= m) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export class IntervalMarker {
  private readonly starts: ArrayLike<number>;
  private readonly ends: ArrayLike<number>;
  private readonly startOrder: Uint32Array;
  private readonly sortedStarts: Float64Array;
  private readonly endOrder: Uint32Array;
  private readonly sortedEnds: Float64Array;
  private readonly state: Uint8Array;
  private startedCount = 0;
  private endedCount = 0;
  private activeCount = 0;

  constructor(starts: ArrayLike<number>, ends: ArrayLike<number>) {
    if (starts.length !== ends.length) throw new Error("starts and ends differ in length");
    this.starts = starts;
    this.ends = ends;
    ({ order: this.startOrder, sorted: this.sortedStarts } = sortedOrder(starts));
    ({ order: this.endOrder, sorted: this.sortedEnds } = sortedOrder(ends));
    this.state = new Uint8Array(starts.length);
  }

  get size(): number {
    return this.state.length;
  }

  /** Number of intervals currently active. */
  get count(): number {
    return this.activeCount;
  }

  isActive(index: number): boolean {
    return this.state[index] === 1;
  }

  /**
   * Moves to position m and reports every interval whose state changed.
   * An interval is active exactly when start <= m < end; NaN marks nothing.
   */
  update(m: number, onChange?: MarkChange): void {
    const s1 = Number.isNaN(m) ? 0 : countAtMost(this.sortedStarts, m);
    const e1 = Number.isNaN(m) ? 0 : countAtMost(this.sortedEnds, m);
    const s0 = this.startedCount;
    const e0 = this.endedCount;
    this.startedCount = s1;
    this.endedCount = e1;
    if (s0 !== s1) this.visit(this.startOrder, Math.min(s0, s1), Math.max(s0, s1), m, onChange);
    if (e0 !== e1) this.visit(this.endOrder, Math.min(e0, e1), Math.max(e0, e1), m, onChange);
  }

  private visit(order: Uint32Array, from: number, to: number, m: number, onChange?: MarkChange) {
    const { starts, ends, state } = this;
    for (let k = from; k < to; k++) {
      const i = order[k];
      const active = starts[i] <= m && m < ends[i] ? 1 : 0;
      if (state[i] !== active) {
        state[i] = active;
        this.activeCount += active ? 1 : -1;
        onChange?.(i, active === 1);
      }
    }
  }
}
