import { cn, formatTime, isError, makeEnvString } from "@/lib/utils";

describe("formatTime", () => {
  it.each([
    [0, "00:00"],
    [9.4, "00:09"],
    [9.5, "00:10"],
    [59.6, "01:00"],
    [754, "12:34"],
    [6000, "100:00"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });
});

describe("cn", () => {
  it.each([
    [["p-2", "p-4"], "p-4"],
    [["px-2 py-1", "p-3"], "p-3"],
    [["text-sm font-medium", "text-lg"], "font-medium text-lg"],
    [["bg-primary", false, undefined, "bg-destructive"], "bg-destructive"],
    [["rounded-md", { "rounded-full": true, hidden: false }], "rounded-full"],
  ])("%j merges to %s", (inputs, merged) => {
    expect(cn(...inputs)).toBe(merged);
  });
});

describe("isError", () => {
  it.each([
    [new Error("x"), true],
    [new TypeError("x"), true],
    [{ message: "x" }, false],
    ["x", false],
    [null, false],
  ])("%o → %s", (value, expected) => {
    expect(isError(value)).toBe(expected);
  });
});

describe("makeEnvString", () => {
  it.each([
    ["production", false, true, "production-desktop"],
    ["production", false, false, "production"],
    ["staging", true, false, "staging-chrome-extension"],
    ["development", true, true, "development-chrome-extension-desktop"],
  ] as const)("%s, extension %s, desktop %s → %s", (mode, ext, desktop, text) => {
    expect(makeEnvString(mode, ext, desktop)).toBe(text);
  });
});
