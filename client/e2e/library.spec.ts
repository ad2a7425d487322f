import { expect, test, type Locator, type Page } from "@playwright/test";
import { convertDocument, newAccount, signInAs, waitForNarration } from "./accounts";
import { email, password, signIn, userToken } from "./session";

interface Chapter {
  chapter_id: string;
  title: string;
  children: Chapter[];
}
interface Item {
  audioConversionID: string;
  title: string | null;
  audioConversion: { chapters?: { children: Chapter[] } | null };
}

const MARKED = "rgb(63, 94, 207)";

/** The demo library, read straight from the service. */
async function library(page: Page): Promise<Item[]> {
  const token = await page.evaluate(
    () =>
      (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state.user
        .token,
  );
  const answer = await page.request.get("/audio/", { headers: { Authorization: token } });
  expect(answer.ok()).toBe(true);
  return ((await answer.json()) as { data: Item[] }).data;
}

const chapterCount = (item: Item) => item.audioConversion.chapters?.children.length ?? 0;
const card = (page: Page, title: string) => page.getByRole("group", { name: title, exact: true });

/** Index of the one marked word, or -1; fails when the marked colour is not the read-along one. */
async function markedWord(page: Page): Promise<number> {
  return page.evaluate((colour) => {
    const marked = document.querySelectorAll(".ra-word.ra-active");
    if (marked.length === 0) return -1;
    const word = marked[marked.length - 1] as HTMLElement;
    if (getComputedStyle(word).color !== colour) throw new Error(`marked colour ${getComputedStyle(word).color}`);
    return Number(word.dataset.w);
  }, MARKED);
}

async function openOptions(cardLocator: Locator, page: Page, entry: string) {
  await cardLocator.getByRole("button", { name: "Options" }).click();
  await page.getByRole("menuitem", { name: entry }).click();
  return page.getByRole("dialog");
}

test.beforeAll(() => {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  expect(password, "E2E_PASSWORD must be set").not.toBe("");
});

test("the home grid lists the library, filters by tag and searches", async ({ page }) => {
  await signIn(page);
  const items = await library(page);
  expect(items.length).toBeGreaterThanOrEqual(2);
  for (const item of items) await expect(card(page, item.title ?? "Untitled")).toBeVisible();

  const [target, other] = items.map((i) => i.title ?? "Untitled");
  const search = page.getByRole("searchbox", { name: "Search" });
  await search.fill(target.slice(2, 8).toUpperCase());
  await expect(card(page, target)).toBeVisible();
  await expect(page.getByTestId("audio-card")).toHaveCount(
    items.filter((i) => (i.title ?? "untitled").toLowerCase().includes(target.slice(2, 8).toLowerCase())).length,
  );
  await search.fill("no title is like this one");
  await expect(page.getByTestId("audio-card")).toHaveCount(0);
  await expect(page.getByText("No audio items found")).toHaveCount(0);
  await search.fill("");
  await expect(card(page, other)).toBeVisible();
});

test("rename, tags and delete go through the service", async ({ page }) => {
  await signIn(page);
  const singles = (await library(page)).filter((i) => chapterCount(i) === 1);
  expect(singles.length, "the demo library needs two items of one chapter").toBeGreaterThanOrEqual(2);
  const [renamed, deleted] = singles;
  const newTitle = `Renamed ${Date.now()}`;

  let dialog = await openOptions(card(page, renamed.title ?? "Untitled"), page, "Rename");
  await dialog.getByRole("textbox", { name: "Title" }).fill(newTitle);
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Update title successful")).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(card(page, newTitle)).toBeVisible();

  dialog = await openOptions(card(page, newTitle), page, "Add tags");
  await dialog.getByPlaceholder("Label").fill("e2e-tag");
  await dialog.getByRole("button", { name: "#0693E3" }).click();
  await dialog.getByRole("button", { name: "Add new tag" }).click();
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Update Successful")).toBeVisible();
  await expect(card(page, newTitle).getByText("e2e-tag")).toBeVisible();

  dialog = await openOptions(card(page, deleted.title ?? "Untitled"), page, "Delete");
  await dialog.getByRole("button", { name: "Delete" }).click();
  await expect(card(page, deleted.title ?? "Untitled")).toHaveCount(0);

  // What the service now holds.
  await page.reload();
  await expect(card(page, newTitle)).toBeVisible();
  await expect(card(page, deleted.title ?? "Untitled")).toHaveCount(0);
  await page.getByRole("button", { name: "All tags" }).click();
  await page.getByRole("menuitem", { name: /e2e-tag/ }).click();
  await expect(page.getByTestId("audio-card")).toHaveCount(1);
  await expect(card(page, newTitle)).toBeVisible();
  const items = await library(page);
  expect(items.find((i) => i.audioConversionID === renamed.audioConversionID)).toMatchObject({
    title: newTitle,
    tags: [{ label: "e2e-tag", color: "#0693E3" }],
  });
  expect(items.some((i) => i.audioConversionID === deleted.audioConversionID)).toBe(false);
});

test("a card plays into the read-along view, which marks, follows and seeks", async ({ page }) => {
  // A short window and a chapter of several paragraphs make the reading area scroll.
  await page.setViewportSize({ width: 560, height: 420 });
  const email = newAccount("readalong");
  await signInAs(page, email);
  const token = await userToken(page);
  const paragraphs = ["tide", "gulls", "boats", "harbour", "lighthouse", "nets", "market", "evening"].map(
    (topic) =>
      `<p>The ${topic} is described here in a paragraph long enough to wrap over several lines, ` +
      `so that the reading column grows taller than the window and has to scroll to show it all.</p>`,
  );
  const conversion = await convertDocument(page, token, {
    name: "harbour-day.html",
    type: "text/html",
    content: `<html><head><title>A Day at the Harbour</title></head><body>${paragraphs.join("")}</body></html>`,
  });
  await waitForNarration(page, token, conversion.id);
  await page.reload();
  const item = (await library(page)).find((i) => i.audioConversionID === conversion.id)!;
  expect(chapterCount(item)).toBeGreaterThanOrEqual(1);
  const first = item.audioConversion.chapters!.children[0];
  await card(page, item.title ?? "Untitled").click();
  await expect(page).toHaveURL(new RegExp(`/readalong/${item.audioConversionID}/${first.chapter_id}$`));

  // The spoken word is marked and moves on.
  await expect.poll(() => markedWord(page), { timeout: 20_000 }).toBeGreaterThanOrEqual(0);
  const start = await markedWord(page);
  await expect.poll(() => markedWord(page), { timeout: 10_000 }).toBeGreaterThan(start);

  // Pause where the play bar offers it, so the current paragraph stays put.
  const pause = page.getByRole("contentinfo").getByRole("button", { name: "Pause" });
  if (await pause.isVisible()) await pause.click();

  // Clicking a word of the first paragraph seeks there.
  const firstWord = page.locator('[data-p="0"] .ra-word').nth(1);
  await firstWord.click();
  const clicked = Number(await firstWord.getAttribute("data-w"));
  await expect.poll(() => markedWord(page)).toBeGreaterThanOrEqual(clicked);
  expect(await markedWord(page)).toBeLessThan(clicked + 4);

  // Scrolling the current paragraph out of sight offers "Jump to current".
  await page.getByRole("radio", { name: "Large text" }).click();
  const paragraph = page.locator('[data-p="0"]');
  const scroller = page.getByTestId("read-along-scroll");
  await scroller.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
  await expect(paragraph).not.toBeInViewport();
  const jump = page.getByRole("button", { name: "Jump to current" });
  await expect(jump).toBeVisible();
  await jump.click();
  await expect(paragraph).toBeInViewport();
  await expect(jump).toBeHidden();
});

test("a rename reaches the play bar at once, and the card's Options tooltip leaves with its menu", async ({ page }) => {
  test.setTimeout(90_000);
  const email = newAccount("rename");
  await signInAs(page, email);
  const token = await userToken(page);
  const oldTitle = "Gulls at Dawn";
  const conversion = await convertDocument(page, token, {
    name: "gulls.html",
    type: "text/html",
    content: `<html><head><title>${oldTitle}</title></head><body><h2>The tide</h2><p>Gulls circled the boats.</p><h2>The boats</h2><p>They came back at noon.</p></body></html>`,
  });
  await waitForNarration(page, token, conversion.id);
  await page.reload();
  const bar = page.getByRole("contentinfo");

  await card(page, oldTitle).click();
  await expect(bar.getByText(oldTitle, { exact: true })).toBeVisible();
  // Within the page, so the player keeps its item.
  await page.getByRole("link", { name: "Homepage" }).click();

  const options = card(page, oldTitle).getByRole("button", { name: "Options" });
  await options.hover();
  await expect(page.getByRole("tooltip", { name: "Options" })).toBeVisible();
  const dialog = await openOptions(card(page, oldTitle), page, "Rename");
  await dialog.getByRole("textbox", { name: "Title" }).fill("Harbour at dawn");
  await dialog.getByRole("button", { name: "Save" }).click();
  await expect(dialog).toBeHidden();
  await expect(bar.getByText("Harbour at dawn", { exact: true })).toBeVisible();
  await expect(bar.getByText(oldTitle, { exact: true })).toHaveCount(0);

  // The focus went back to the card's Options button; with the pointer
  // elsewhere, nothing is left floating over the card.
  await page.mouse.move(1, 1);
  await expect(card(page, "Harbour at dawn").getByRole("button", { name: "Options" })).toBeFocused();
  await expect(page.getByRole("tooltip")).toHaveCount(0);
});
