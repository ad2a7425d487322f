export type LogLevel = "log" | "warn" | "error";

type LogFn = (message?: unknown, ...optionalParams: unknown[]) => void;

const noop: LogFn = () => {};

/** Console logger; operations below the configured level do nothing. */
export class ConsoleLogger {
  readonly log: LogFn;
  readonly warn: LogFn;
  readonly error: LogFn;

  constructor(options?: { level?: LogLevel }) {
    const level = options?.level ?? "log";
    // Bound lazily so test spies installed on console after construction still see the calls.
    this.error = (...args) => console.error(...args);
    this.warn = level === "error" ? noop : (...args) => console.warn(...args);
    this.log = level === "log" ? (...args) => console.log(...args) : noop;
  }
}

export const LOG_LEVEL: LogLevel = "log";

export const logger = new ConsoleLogger({ level: LOG_LEVEL });
