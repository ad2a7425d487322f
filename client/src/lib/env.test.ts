import { FLAG_SETTING_NAMES, isTrueSetting, readFlagSettings } from "@/lib/env";

describe("isTrueSetting", () => {
  it.each([
    ["true", true],
    ["True", false],
    ["TRUE", false],
    ["1", false],
    [" true", false],
    ["", false],
    [undefined, false],
    [true, false],
  ])("%j → %s", (value, on) => {
    expect(isTrueSetting(value)).toBe(on);
  });
});

describe("readFlagSettings", () => {
  it("leaves every flag off when nothing is set", () => {
    const flags = readFlagSettings({}, "production");
    expect(Object.values(flags).every((on) => !on)).toBe(true);
    expect(Object.keys(flags)).toEqual(Object.keys(FLAG_SETTING_NAMES));
  });

  it("feeds SHOW_PLAN from SHOW_PlAN only", () => {
    expect(readFlagSettings({ VITE_SHOW_PlAN: "true" }, "production").SHOW_PLAN).toBe(true);
    expect(readFlagSettings({ VITE_SHOW_PLAN: "true" }, "production").SHOW_PLAN).toBe(false);
  });

  it.each([
    ["production", false],
    ["staging", true],
    ["development", true],
  ])("the mock subscription endpoint set to true in %s is %s", (mode, on) => {
    const flags = readFlagSettings({ VITE_MOCK_SUBSCRIPTION_ENDPOINT: "true" }, mode);
    expect(flags.MOCK_SUBSCRIPTION_ENDPOINT).toBe(on);
  });

  it("switches on only the flags whose setting is exactly true", () => {
    const flags = readFlagSettings(
      { VITE_SHOW_SHUFFLE: "true", VITE_SHOW_LOOP: "True", VITE_QUERY_DEVTOOLS: "1" },
      "production",
    );
    expect(Object.entries(flags).filter(([, on]) => on)).toEqual([["SHOW_SHUFFLE", true]]);
  });
});
