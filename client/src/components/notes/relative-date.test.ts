import { relativeDate } from "./relative-date";

// Local times, so the table holds in any time zone. Wednesday 15 January 2025, 15:04.
const now = new Date(2025, 0, 15, 15, 4).getTime();
const at = (day: number, h: number, m: number) => new Date(2025, 0, day, h, m).getTime();

describe("relativeDate", () => {
  it.each([
    { ms: at(15, 0, 5), text: "today at 12:05 AM" },
    { ms: at(15, 23, 59), text: "today at 11:59 PM" },
    { ms: at(14, 9, 30), text: "yesterday at 9:30 AM" },
    { ms: at(13, 12, 0), text: "last Monday at 12:00 PM" },
    { ms: at(9, 8, 0), text: "last Thursday at 8:00 AM" },
    { ms: at(8, 8, 0), text: "01/08/2025" },
    { ms: at(16, 7, 1), text: "tomorrow at 7:01 AM" },
    { ms: at(21, 18, 0), text: "Tuesday at 6:00 PM" },
    { ms: at(22, 18, 0), text: "01/22/2025" },
    { ms: undefined, text: "today at 3:04 PM" },
  ])("$text", ({ ms, text }) => {
    expect(relativeDate(ms, now)).toBe(text);
  });
});
