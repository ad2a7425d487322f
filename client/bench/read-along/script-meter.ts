// Adds up the time the page spends in script, whatever started it: every
// entry point the page's code can be called from (frame callbacks, timers,
// microtasks, message ports, DOM events, observers) is wrapped before any
// other module loads. Nested calls count once. Promise continuations are not
// entry points of their own here; nothing on the playback path uses them.
// Imported first by main.tsx, so React's scheduler captures wrapped versions.

type AnyFn = (...args: never[]) => unknown;

type Kind = "frame" | "timer" | "microtask" | "message" | "event" | "observer";

let totalMs = 0;
const byKind: Record<Kind, number> = { frame: 0, timer: 0, microtask: 0, message: 0, event: 0, observer: 0 };
let depth = 0;

function timed<F extends AnyFn>(fn: F, kind: Kind): F {
  return function (this: unknown, ...args: Parameters<F>) {
    if (depth > 0) return fn.apply(this, args);
    depth = 1;
    const start = performance.now();
    try {
      return fn.apply(this, args);
    } finally {
      const spent = performance.now() - start;
      totalMs += spent;
      byKind[kind] += spent;
      depth = 0;
    }
  } as F;
}

/** The bench's own frame counting must not count as page script. */
export const rawRequestAnimationFrame = window.requestAnimationFrame.bind(window);

export const scriptMeter = {
  /** Milliseconds of script since the page loaded. */
  totalMs: () => totalMs,
  /** The same, by what started it. */
  byKind: (): Record<Kind, number> => ({ ...byKind }),
};

const w = window as unknown as Record<string, AnyFn>;
const origRaf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (cb) => origRaf(timed(cb, "frame"));
for (const name of ["setTimeout", "setInterval"] as const) {
  const orig = w[name].bind(window) as (cb: unknown, ...rest: unknown[]) => number;
  w[name] = ((cb: unknown, ...rest: unknown[]) =>
    orig(typeof cb === "function" ? timed(cb as AnyFn, "timer") : cb, ...rest)) as AnyFn;
}
const origMicrotask = window.queueMicrotask.bind(window);
window.queueMicrotask = (cb) => origMicrotask(timed(cb, "microtask"));

const portHandler = Object.getOwnPropertyDescriptor(MessagePort.prototype, "onmessage")!;
Object.defineProperty(MessagePort.prototype, "onmessage", {
  ...portHandler,
  set(this: MessagePort, fn: unknown) {
    portHandler.set!.call(this, typeof fn === "function" ? timed(fn as AnyFn, "message") : fn);
  },
});

const wrappedListeners = new WeakMap<object, EventListener>();
const wrapListener = (listener: EventListenerOrEventListenerObject): EventListener => {
  let wrapped = wrappedListeners.get(listener);
  if (!wrapped) {
    wrapped =
      typeof listener === "function"
        ? timed(listener, "event")
        : timed(function (this: unknown, e: Event) {
            listener.handleEvent(e);
          }, "event");
    wrappedListeners.set(listener, wrapped);
  }
  return wrapped;
};
const origAdd = EventTarget.prototype.addEventListener;
const origRemove = EventTarget.prototype.removeEventListener;
EventTarget.prototype.addEventListener = function (type, listener, options) {
  return origAdd.call(this, type, listener ? wrapListener(listener) : listener, options);
};
EventTarget.prototype.removeEventListener = function (type, listener, options) {
  return origRemove.call(this, type, listener ? (wrappedListeners.get(listener) ?? listener) : listener, options);
};

for (const name of ["IntersectionObserver", "ResizeObserver", "MutationObserver"] as const) {
  const Orig = (window as unknown as Record<string, new (cb: AnyFn, ...rest: unknown[]) => object>)[name];
  if (!Orig) continue;
  (window as unknown as Record<string, unknown>)[name] = class extends Orig {
    constructor(cb: AnyFn, ...rest: unknown[]) {
      super(timed(cb, "observer"), ...rest);
    }
  };
}
