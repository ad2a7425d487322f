import { expect, test, type Page } from "@playwright/test";
import { requireSeededAccount, signIn, userToken } from "./session";

interface Tag {
  label: string;
  color: string;
}
interface Item {
  audioConversionID: string;
  tags: Tag[];
}

/**
 * Controls named by an aria-label whose visible text the name does not hold
 * (a speech-input user saying what they see would miss them), and controls
 * holding other controls.
 */
function audit(page: Page) {
  return page.evaluate(() => {
    const CONTROL =
      'button, a[href], input, select, textarea, [role="button"], [role="link"], [role="menuitem"], [role="radio"], [role="checkbox"], [role="switch"], [role="tab"], [role="option"], [role="slider"]';
    const squash = (text: string) => text.replace(/\s+/g, " ").trim().toLowerCase();
    const describe = (el: Element) =>
      `${el.tagName.toLowerCase()}[${el.getAttribute("aria-label") ?? squash((el as HTMLElement).innerText)}]`;
    const mismatched: string[] = [];
    const nested: string[] = [];
    for (const el of document.querySelectorAll<HTMLElement>(CONTROL)) {
      const label = el.getAttribute("aria-label");
      const shown = squash(el.innerText ?? "");
      if (label !== null && shown !== "" && !squash(label).includes(shown))
        mismatched.push(`${describe(el)} shows "${shown}"`);
      // A drop zone's file input is hidden from assistive technology and out of
      // the tab order (the zone itself is the control), so it nests nothing.
      const inner = [...el.querySelectorAll(CONTROL)].find((c) => c.getAttribute("aria-hidden") !== "true");
      if (inner) nested.push(`${describe(inner)} inside ${describe(el)}`);
    }
    return { mismatched, nested };
  });
}

/**
 * Icon-only controls whose tooltip is not their name (what a sighted user
 * reads on hover and what a screen reader says must agree), and two-state
 * controls that do not say whether they are pressed.
 */
async function iconControlsAudit(page: Page): Promise<string[]> {
  const found: string[] = [];
  const tooltip = page.getByRole("tooltip");
  for (const control of await page.locator('button:visible, a[href]:visible, [role="button"]:visible').all()) {
    const info = await control.evaluate((el) => ({
      name: el.getAttribute("aria-label"),
      shown: (el as HTMLElement).innerText.trim(),
      state: el.getAttribute("data-state"),
      pressed: el.getAttribute("aria-pressed"),
      role: el.getAttribute("role"),
      hidden: el.closest('[aria-hidden="true"]') !== null,
    }));
    if (info.hidden) continue;
    const called = info.name ?? info.shown;
    if ((info.state === "on" || info.state === "off") && info.pressed === null && info.role !== "radio")
      found.push(`"${called}" does not say whether it is pressed`);
    if (info.shown !== "") continue;
    await control.hover();
    // Tooltips open after 300 ms of hovering; a control without one shows none.
    const tip = await tooltip
      .first()
      .textContent({ timeout: 1_000 })
      .catch(() => null);
    if (tip !== null && tip.trim() !== info.name) found.push(`"${info.name}" shows the tooltip "${tip.trim()}"`);
    await page.mouse.move(0, 0);
    await expect(tooltip).toHaveCount(0);
  }
  return found;
}

requireSeededAccount();

test("icon-only controls are named as their tooltips read, and toggles say whether they are pressed", async ({
  page,
}) => {
  test.setTimeout(120_000);
  await signIn(page);
  await expect(page.getByTestId("audio-card").first()).toBeVisible();
  expect(await iconControlsAudit(page), "on the home view").toEqual([]);

  await page.getByTestId("audio-card").first().click();
  await expect(page).toHaveURL(/\/readalong\//);
  await page.getByRole("button", { name: "Pause" }).click();
  await page.getByRole("button", { name: "Notes" }).click();
  await expect(page.getByRole("button", { name: "Add New" })).toBeVisible();
  expect(await iconControlsAudit(page), "in the read-along view with its notes").toEqual([]);
});

test("the speed button and the tag filter answer to what they show", async ({ page }) => {
  await signIn(page);
  const headers = { Authorization: await userToken(page) };
  const items = ((await (await page.request.get("/audio/", { headers })).json()) as { data: Item[] }).data;
  const tagged = items[0];
  const tag = { label: "to-do", color: "#FF6900" };
  const patch = (tags: Tag[]) => page.request.patch(`/audio/${tagged.audioConversionID}`, { headers, data: { tags } });
  expect((await patch([...tagged.tags, tag])).ok()).toBe(true);
  try {
    await page.reload();
    await page.getByRole("button", { name: "All tags" }).click();
    await page.getByRole("menuitem", { name: /to-do/ }).click();
    await page.keyboard.press("Escape");
    // A press that lands while the closing menu is still on the page does not open it again.
    await expect(page.getByRole("menu")).toBeHidden();

    const filter = page.getByRole("button", { name: "Filter: to-do" });
    await expect(filter).toBeVisible();
    // The chip's remove button is a control beside the filter, not inside it.
    const remove = page.getByRole("button", { name: "Remove to-do" });
    await expect(remove).toBeVisible();
    expect(await filter.evaluate((f, r) => f.contains(r as Node), await remove.elementHandle())).toBe(false);
    // Pressing the pill's text (under the menu button) still opens the menu.
    const text = (await page.getByText("Filter:", { exact: true }).boundingBox())!;
    await page.mouse.click(text.x + text.width / 2, text.y + text.height / 2);
    await expect(page.getByRole("menu")).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("menu")).toBeHidden();

    const speed = page.getByRole("contentinfo").getByRole("button", { name: "1.0" });
    await expect(speed).toHaveText("1.0");
    await speed.click();
    await page.getByRole("menu").getByRole("button", { name: "1.5" }).click();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("contentinfo").getByRole("button", { name: "1.50" })).toHaveText("1.50");

    expect(await audit(page)).toEqual({ mismatched: [], nested: [] });

    await remove.click();
    await expect(page.getByRole("button", { name: "All tags" })).toBeVisible();
    await expect(page.getByRole("menu")).toBeHidden();

    // The read-along view, with its top bar and side bar, likewise.
    await page.getByTestId("audio-card").first().click();
    await expect(page).toHaveURL(/\/readalong\//);
    await page.getByRole("button", { name: "Chapters" }).click();
    await expect(page.locator(".ra-word").first()).toBeVisible();
    expect(await audit(page)).toEqual({ mismatched: [], nested: [] });
  } finally {
    await patch(tagged.tags);
  }
});

test("a navigation tooltip closes when the pointer leaves its link", async ({ page }) => {
  // Below 1024 px the navigation bar shows icons, with their names in tooltips.
  await page.setViewportSize({ width: 1000, height: 700 });
  await signIn(page);
  const home = page.getByRole("navigation", { name: "Main" }).getByRole("link", { name: "Homepage" });
  const box = (await home.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const tooltip = page.getByRole("tooltip", { name: "Homepage" });
  await expect(tooltip).toBeVisible();

  await page.mouse.move(500, 350);
  await expect(tooltip).toBeHidden();
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
});
