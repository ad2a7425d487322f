import { expect, test, type Page } from "@playwright/test";

const email = process.env.E2E_EMAIL ?? "";
const password = process.env.E2E_PASSWORD ?? "";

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

async function signIn(page: Page) {
  await page.goto("/login");
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Password").fill(password);
  await page.getByRole("button", { name: "Continue with email" }).click();
  await expect(page).toHaveURL(/\/home$/);
}

/** An item of the demo library with at least two chapters, read straight from the service. */
async function itemWithChapters(page: Page) {
  const token = await page.evaluate(
    () => (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state.user.token,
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
