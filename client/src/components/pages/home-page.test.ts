import { greetingPhrase } from "./home-page";

describe("greetingPhrase", () => {
  it.each([
    [0, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("at %i h: %s", (hour, phrase) => {
    expect(greetingPhrase(hour)).toBe(phrase);
  });
});
