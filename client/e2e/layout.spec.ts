import { expect, test, type Page } from "@playwright/test";
import { admin, convertDocument, newAccount, requireServiceCommandLine, signInAs, waitForNarration } from "./accounts";
import { userToken } from "./session";
import { cutOff, scrollsSideways } from "./cut-off";

requireServiceCommandLine();

// The desktop window opens at 800×600; 1280×900 is that window maximised on the screens we try it on.
const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 900 },
];

// One line that cannot wrap, in the reading column's heading and in the chapter list.
const LONG_CHAPTER_TITLE =
  "A chapter whose title runs on about the tides, the harbour walls and the gulls over the fishing boats at dawn";
// The chapter after it, offered under the text as "Next: …".
const LONG_NEXT_TITLE =
  "Evening, when the boats come back with the light over the harbour walls and the gulls go quiet";
const ITEM_TITLE = "Harbour Mornings";
// Text that has no place to wrap, as addresses and code in manuals and captured notes have.
const LONG_ADDRESS =
  "https://tides.example.org/harbour/records/" + "high-water-and-low-water-tables-".repeat(4) + "1927.html";

const DOCUMENT = {
  name: "harbour.html",
  type: "text/html",
  content:
    `<html><head><title>${ITEM_TITLE}</title></head><body>` +
    `<h2>${LONG_CHAPTER_TITLE}</h2><p>The tide came in over the flats. The gulls followed the boats. The tables are at ${LONG_ADDRESS} for all.</p>` +
    `<h2>${LONG_NEXT_TITLE}</h2><p>The boats came back with the light.</p></body></html>`,
};

interface Chapter {
  chapter_id: string;
  title: string;
}

async function expectNothingCutOff(page: Page, where: string) {
  // Polled: panels and dialogs animate into place.
  await expect.poll(() => cutOff(page), { message: `${where}: nothing is cut off` }).toEqual([]);
  await expect.poll(() => scrollsSideways(page), { message: `${where}: nothing needs scrolling sideways` }).toEqual([]);
  await test.info().attach(where, { body: await page.screenshot(), contentType: "image/png" });
}

for (const size of SIZES) {
  test(`nothing is cut off at ${size.width}×${size.height}`, async ({ page }) => {
    test.setTimeout(180_000);
    const at = (view: string) => `${view} at ${size.width}×${size.height}`;
    const email = newAccount("layout");
    admin("user", "plan", email, "yearly");
    await page.setViewportSize(size);
    await signInAs(page, email);
    const token = await userToken(page);
    const conversion = await convertDocument(page, token, DOCUMENT);
    await waitForNarration(page, token, conversion.id);
    const note = await page.request.post("/notes/upsert-many", {
      headers: { Authorization: token },
      data: {
        notes: [
          { audio_conversion_id: conversion.id, title: ITEM_TITLE, body: "The gulls followed the boats.", user_id: "" },
          { audio_conversion_id: conversion.id, title: ITEM_TITLE, body: `The tables: ${LONG_ADDRESS}`, user_id: "" },
        ],
      },
    });
    expect(note.ok()).toBe(true);
    await page.reload();

    const card = page.getByRole("group", { name: ITEM_TITLE, exact: true });
    await expect(card).toBeVisible();
    await expectNothingCutOff(page, at("home"));

    /** Each entry of a menu, its dialog opened and closed again. */
    const eachMenuDialog = async (menu: string, openMenu: () => Promise<void>, entries: string[]) => {
      for (const entry of entries) {
        await openMenu();
        await expectNothingCutOff(page, at(menu));
        await page.getByRole("menuitem", { name: entry }).click();
        await expect(page.getByRole("dialog")).toBeVisible();
        await expectNothingCutOff(page, at(`"${entry}"`));
        await page.keyboard.press("Escape");
        await expect(page.getByRole("dialog")).toBeHidden();
      }
    };
    const startMenu = page.getByRole("button", { name: "Start sonvera" });
    await eachMenuDialog("upload menu", () => startMenu.click(), [
      "Upload a file",
      "Link to web page or PDF",
      "Forward an email",
    ]);

    // The upload dialog grows with its job list and the note under it.
    await startMenu.click();
    await page.getByRole("menuitem", { name: "Upload a file" }).click();
    const upload = page.getByRole("dialog");
    await upload.locator('input[type="file"]').setInputFiles(
      ["tides", "gulls", "boats"].map((name) => ({
        name: `${name}.txt`,
        mimeType: "text/plain",
        buffer: Buffer.from(`About the ${name}.\n`),
      })),
    );
    await expect(upload.getByRole("listitem").filter({ hasText: "Upload Complete" })).toHaveCount(3);
    await expectNothingCutOff(page, at("upload dialog with its jobs"));
    await page.keyboard.press("Escape");
    await expect(upload).toBeHidden();

    await eachMenuDialog("card menu", () => card.getByRole("button", { name: "Options" }).click(), [
      "Rename",
      "Add tags",
      "Delete",
    ]);

    // Opened from its address, the item loads without playing, so the long title stays on screen.
    const item = await page.request.get(`/audio/${conversion.id}`, { headers: { Authorization: token } });
    const { chapters } = ((await item.json()) as { data: { audioConversion: { chapters: { children: Chapter[] } } } })
      .data.audioConversion;
    const longChapter = chapters.children.find((c) => c.title === LONG_CHAPTER_TITLE);
    expect(longChapter, "the document's first heading makes a chapter").toBeTruthy();
    await page.goto(`/readalong/${conversion.id}/${longChapter!.chapter_id}`);
    await expect(page.getByRole("heading", { level: 1, name: LONG_CHAPTER_TITLE })).toBeVisible();
    await expect(page.getByRole("button", { name: `Next: ${LONG_NEXT_TITLE}` })).toBeVisible();
    await expectNothingCutOff(page, at("read-along"));
    await page.getByRole("button", { name: "Chapters" }).click();
    await expect(page.getByRole("list", { name: "Chapters" })).toBeVisible();
    await expectNothingCutOff(page, at("read-along chapters"));
    await page.getByRole("button", { name: "Notes" }).click();
    await expect(page.getByRole("list", { name: "Notes of this item" })).toBeVisible();
    await expectNothingCutOff(page, at("read-along notes"));
    // The note holding the long address, in its share card and in its edit dialog.
    const longNote = page.getByRole("list", { name: "Notes of this item" }).getByRole("listitem").filter({
      hasText: LONG_ADDRESS,
    });
    for (const action of ["Share", "Edit"]) {
      await longNote.getByRole("button", { name: action }).click();
      await expect(page.getByRole("dialog")).toBeVisible();
      await expectNothingCutOff(page, at(`the "${action}" dialog of a note`));
      await page.keyboard.press("Escape");
      await expect(page.getByRole("dialog")).toBeHidden();
    }
    await page.getByRole("button", { name: "Export all notes" }).click();
    await expect(page.getByRole("dialog")).toBeVisible();
    await expectNothingCutOff(page, at("export dialog"));
    await page.keyboard.press("Escape");
    await page.getByRole("contentinfo").getByRole("button", { name: "Playback Speed" }).click();
    await expectNothingCutOff(page, at("speed menu"));
    await page.keyboard.press("Escape");

    // Each view once what it fetches has arrived.
    const views = [
      { view: "/notes", shown: page.getByText("The gulls followed the boats.") },
      { view: "/settings", shown: page.getByRole("switch") },
      { view: "/profile", shown: page.getByRole("heading", { level: 1, name: email }) },
      { view: "/plan", shown: page.getByText("1 year plan") },
    ];
    for (const { view, shown } of views) {
      await page.goto(view);
      await expect(shown).toBeVisible();
      await expectNothingCutOff(page, at(view));
    }
    await page.getByRole("button", { name: "Cancel Subscription" }).click();
    await expect(page.getByRole("dialog")).toBeVisible();
    await expectNothingCutOff(page, at("cancel flow"));
    await page.keyboard.press("Escape");

    await page.goto("/profile");
    await page.getByRole("button", { name: "More options" }).click();
    await page.getByRole("button", { name: "Delete my account" }).click();
    await expect(page.getByRole("dialog")).toBeVisible();
    await expectNothingCutOff(page, at("delete account dialog"));
  });
}
