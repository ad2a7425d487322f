import { expect, test, type Page } from "@playwright/test";
import { email, password, signIn } from "./session";

interface Chapter {
  chapter_id: string;
  title: string;
  children: Chapter[];
}
interface Item {
  audioConversionID: string;
  audioConversion: { chapters?: { children: Chapter[] } | null };
}

const flat = (chapters: Chapter[]): Chapter[] => chapters.flatMap((c) => [c, ...flat(c.children)]);
const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** An item of the demo library with at least two chapters, read straight from the service. */
async function itemWithChapters(page: Page) {
  const token = await page.evaluate(
    () =>
      (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state.user
        .token,
  );
  const answer = await page.request.get("/audio/", { headers: { Authorization: token } });
  expect(answer.ok()).toBe(true);
  const items = ((await answer.json()) as { data: Item[] }).data;
  const found = items
    .map((item) => ({ item, chapters: flat(item.audioConversion.chapters?.children ?? []) }))
    .find((x) => x.chapters.length >= 2);
  expect(found, "the demo library needs an item with two chapters").toBeTruthy();
  return found!;
}

test.beforeAll(() => {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  expect(password, "E2E_PASSWORD must be set").not.toBe("");
});

test("plays, pauses, skips and keeps its speed from the play bar", async ({ page }) => {
  await signIn(page);
  const { item, chapters } = await itemWithChapters(page);
  const [first, second] = chapters as [Chapter, Chapter];

  // The read-along address loads the item without playing it.
  await page.goto(`/readalong/${item.audioConversionID}/${first.chapter_id}`);
  const bar = page.getByRole("contentinfo");
  await expect(bar.getByRole("link", { name: new RegExp(escape(first.title)) })).toBeVisible();
  const seek = bar.getByRole("slider", { name: "Seek" });
  await expect(seek).toHaveAttribute("aria-valuenow", "0");

  await bar.getByRole("button", { name: "Play", exact: true }).click();
  await expect(bar.getByRole("button", { name: "Pause", exact: true })).toBeVisible();
  await expect
    .poll(async () => Number(await seek.getAttribute("aria-valuenow")), { timeout: 15_000 })
    .toBeGreaterThanOrEqual(1);

  // Space toggles playback when the focus is on nothing that takes keys itself.
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press("Space");
  await expect(bar.getByRole("button", { name: "Play", exact: true })).toBeVisible();
  await page.keyboard.press("Space");
  await expect(bar.getByRole("button", { name: "Pause", exact: true })).toBeVisible();

  await bar.getByRole("button", { name: "Next Chapter" }).click();
  await expect(bar.getByText(second.title, { exact: true })).toBeVisible();
  await expect(page).toHaveURL(new RegExp(`/readalong/${item.audioConversionID}/${second.chapter_id}$`));
  await expect(bar.getByRole("button", { name: "Pause", exact: true })).toBeVisible();

  const speed = bar.getByRole("button", { name: "Playback Speed" });
  await expect(speed).toHaveText("1.0");
  await speed.click();
  const menu = page.getByRole("menu");
  await menu.getByRole("button", { name: "1.5" }).click();
  await expect(menu.getByText("1.50x")).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(speed).toHaveText("1.50");

  await page.reload();
  await expect(page.getByRole("contentinfo").getByRole("button", { name: "Playback Speed" })).toHaveText("1.50");
  const stored = await page.evaluate(() => localStorage.getItem("audio-prefs-storage"));
  expect(JSON.parse(stored ?? "null")).toEqual({
    state: { playbackRate: 1.5, volume: 1, fontSize: "medium" },
    version: 0,
  });
});

interface Box {
  name: string;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The play bar's links, buttons and slider bodies as laid out, left to right. */
async function barLayout(page: Page) {
  return page.getByRole("contentinfo").evaluate((bar) => {
    const box = (name: string, el: Element) => {
      const r = el.getBoundingClientRect();
      return { name, left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width };
    };
    const controls = [...bar.querySelectorAll("a, button")].map((el) =>
      box(el.getAttribute("aria-label") ?? el.textContent ?? "", el),
    );
    // The knob is invisible; its slider's body is two levels up.
    const sliders = [...bar.querySelectorAll('[role="slider"]')].map((el) =>
      box(el.getAttribute("aria-label") ?? "", el.parentElement!.parentElement!),
    );
    const r = bar.getBoundingClientRect();
    return {
      windowWidth: window.innerWidth,
      bar: { top: r.top, bottom: r.bottom },
      boxes: [...controls, ...sliders].filter((b) => b.width > 0).sort((a, b) => a.left - b.left) as Box[],
    };
  });
}

/** Controls the play bar shows whether or not anything is loaded. */
const ALWAYS_LAID_OUT = [/^Previous Chapter$/, /^(Play|Pause)$/, /^Next Chapter$/, /^Seek$/, /^(Options|Mute|Unmute)$/];

test("the play bar fits the window at desktop sizes, empty and playing", async ({ page }) => {
  await signIn(page);
  const { item, chapters } = await itemWithChapters(page);
  const sizes = [
    { width: 700, height: 600 },
    { width: 800, height: 600 },
    { width: 1024, height: 700 },
    { width: 1280, height: 800 },
  ];
  const check = async (state: string) => {
    for (const size of sizes) {
      await page.setViewportSize(size);
      const where = `${state} at ${size.width}px`;
      await expect(
        page.getByRole("contentinfo").getByRole("button", { name: /^(Options|Mute|Unmute)$/ }),
      ).toBeVisible();
      const { windowWidth, bar, boxes } = await barLayout(page);
      // The checks below go box by box; a control missing from the layout would pass them unseen.
      for (const name of ALWAYS_LAID_OUT) {
        expect(
          boxes.some((b) => name.test(b.name)),
          `${where}: ${name} is laid out`,
        ).toBe(true);
      }
      for (const b of boxes) {
        expect(b.left, `${where}: "${b.name}" starts inside the window`).toBeGreaterThanOrEqual(0);
        expect(b.right, `${where}: "${b.name}" ends inside the window`).toBeLessThanOrEqual(windowWidth);
        expect(b.top, `${where}: "${b.name}" stays in the bar`).toBeGreaterThanOrEqual(bar.top);
        expect(b.bottom, `${where}: "${b.name}" stays in the bar`).toBeLessThanOrEqual(bar.bottom);
      }
      boxes.slice(1).forEach((b, i) => {
        const before = boxes[i]!;
        expect(b.left, `${where}: "${b.name}" overlaps "${before.name}"`).toBeGreaterThanOrEqual(before.right - 0.5);
      });
      const seek = boxes.find((b) => b.name === "Seek");
      expect(seek && seek.right - seek.left, `${where}: the seek bar keeps a usable length`).toBeGreaterThanOrEqual(48);
    }
  };

  await expect(page.getByRole("contentinfo").getByText("Start by uploading a file")).toBeVisible();
  await check("nothing loaded");

  await page.setViewportSize({ width: 800, height: 600 });
  await page.goto(`/readalong/${item.audioConversionID}/${chapters[0]!.chapter_id}`);
  await expect(page.getByRole("contentinfo").getByText(chapters[0]!.title, { exact: true })).toBeVisible();
  await check("an item loaded");
});
