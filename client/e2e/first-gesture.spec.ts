import { expect, test, type Page } from "@playwright/test";
import { requireSeededAccount, signIn, userToken } from "./session";

interface Chapter {
  chapter_id: string;
  children: Chapter[];
}
interface Item {
  audioConversionID: string;
  audioConversion: { chapters?: { children: Chapter[] } | null };
}

async function firstChapterItem(page: Page) {
  const answer = await page.request.get("/audio/", { headers: { Authorization: await userToken(page) } });
  expect(answer.ok()).toBe(true);
  // Other specs add short items of their own to the shared account: take the
  // seeded item with the most chapters (the oldest of equals), not the newest.
  const chapters = (i: Item) => i.audioConversion.chapters?.children.length ?? 0;
  const item = ((await answer.json()) as { data: Item[] }).data.reduce<Item | undefined>(
    (best, i) => (chapters(i) > 0 && (!best || chapters(i) >= chapters(best)) ? i : best),
    undefined,
  );
  expect(item, "the demo library needs an item with chapters").toBeTruthy();
  return { item: item!, chapter: item!.audioConversion.chapters!.children[0] };
}

const markedWords = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>(".ra-word.ra-active")].map((w) => Number(w.dataset.w)),
  );

requireSeededAccount();

// A page that has just loaded has had no gesture yet: the very first click
// must seek like any other, both on a word and on the seek slider.
test.describe("the first click after a page load", () => {
  let address = "";
  test.beforeEach(async ({ page }) => {
    await signIn(page);
    const { item, chapter } = await firstChapterItem(page);
    address = `/readalong/${item.audioConversionID}/${chapter.chapter_id}`;
    // A fresh document: the sign-in clicks belonged to the previous one.
    await page.goto(address);
    const seek = page.getByRole("contentinfo").getByRole("slider", { name: "Seek" });
    // The sound is loaded (and paused) once the slider has its length.
    await expect.poll(async () => Number(await seek.getAttribute("aria-valuemax"))).toBeGreaterThan(1);
    await expect(seek).toHaveAttribute("aria-valuenow", "0");
  });

  test("on a word seeks there and marks it", async ({ page }) => {
    const words = page.locator(".ra-word");
    const target = words.nth(Math.min(40, (await words.count()) - 1));
    const index = Number(await target.getAttribute("data-w"));
    expect(index, "the chapter needs a word well after its start").toBeGreaterThan(5);

    await target.click();
    await expect.poll(() => markedWords(page)).toContain(index);
    const seek = page.getByRole("contentinfo").getByRole("slider", { name: "Seek" });
    expect(Number(await seek.getAttribute("aria-valuenow"))).toBeGreaterThan(0);
    // Paused it was, paused it stays: the mark does not move on.
    await expect(page.getByRole("contentinfo").getByRole("button", { name: "Play", exact: true })).toBeVisible();
    expect(await markedWords(page)).toContain(index);
  });

  test("on the seek slider moves the position", async ({ page }) => {
    const seek = page.getByRole("contentinfo").getByRole("slider", { name: "Seek" });
    const track = seek.locator("xpath=../..");
    const box = (await track.boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.6, box.y + box.height / 2);
    await expect.poll(async () => Number(await seek.getAttribute("aria-valuenow"))).toBeGreaterThan(0);
    // Whole seconds may fall between two words; the paragraph is marked all the same.
    await expect(page.locator(".ra-para.ra-active")).not.toHaveCount(0);
  });
});
