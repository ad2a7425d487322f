import { expect, test } from "@playwright/test";
import { email, password, serviceGet as api, signIn } from "./session";

interface Chapter {
  chapter_id: string;
  children: Chapter[];
}
interface Item {
  audioConversionID: string;
  title: string | null;
  audioConversion: { chapters?: { children: Chapter[] } | null };
}
interface Note {
  id: string;
  title: string;
  body: string;
  chapter_id?: string;
  chapter_audio_offset_ms?: number;
}
interface Span {
  start_ms: number;
  end_ms: number;
}
interface Details {
  timestamps: {
    paragraph_timestamps: (Span & { sentence_timestamps: (Span & { word_timestamps: { text: string }[] })[] })[];
  };
}

/** The sentence the service's timings place at the offset: what a listener heard. */
function sentenceAt(details: Details, m: number): string {
  const paragraph = details.timestamps.paragraph_timestamps.find((p) => p.start_ms <= m && m < p.end_ms);
  const sentence = paragraph?.sentence_timestamps.find((s) => s.start_ms <= m && m < s.end_ms);
  return sentence ? sentence.word_timestamps.map((w) => w.text).join(" ") : "";
}

test.beforeAll(() => {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  expect(password, "E2E_PASSWORD must be set").not.toBe("");
});

test("notes: capture while playing, edit, search, export and delete", async ({ page }) => {
  test.setTimeout(120_000);
  await signIn(page);
  const items = (await api<{ data: Item[] }>(page, "/audio/")).data;
  const item = items.find((i) => (i.audioConversion.chapters?.children.length ?? 0) > 0)!;
  expect(item, "the demo library needs a narrated item").toBeTruthy();
  const chapter = item.audioConversion.chapters!.children[0];
  const notesOfItem = async () =>
    (await api<{ data: { notes: Note[] } }>(page, `/notes/?audio_conversion_id=${item.audioConversionID}`)).data.notes;

  await test.step("Add Note while playing saves the spoken sentence and opens the notes panel", async () => {
    await page.goto(`/readalong/${item.audioConversionID}/${chapter.chapter_id}`);
    const bar = page.getByRole("contentinfo");
    await bar.getByRole("button", { name: "Play", exact: true }).click();
    const seek = bar.getByRole("slider", { name: "Seek" });
    await expect
      .poll(async () => Number(await seek.getAttribute("aria-valuenow")), { timeout: 20_000 })
      .toBeGreaterThanOrEqual(1);
    // Paused on a word in the middle of a sentence, so the capture cannot fall in a pause.
    await bar.getByRole("button", { name: "Pause", exact: true }).click();
    const details = (
      await api<{ chapter_detail: Details }>(page, `/audio/${item.audioConversionID}/chapter/${chapter.chapter_id}`)
    ).chapter_detail;
    const sentences = details.timestamps.paragraph_timestamps.flatMap((p) => p.sentence_timestamps);
    const target = sentences.findIndex((s, i) => i > 0 && s.word_timestamps.length >= 3);
    expect(target, "the narrated item needs a second sentence of three words").toBeGreaterThan(0);
    const wordIndex = sentences.slice(0, target).reduce((n, s) => n + s.word_timestamps.length, 0) + 1;
    await page.locator(`[data-w="${wordIndex}"]`).click();
    const expected = sentences[target].word_timestamps.map((w) => w.text).join(" ");
    await bar.getByRole("button", { name: "Add Note" }).click();

    const side = page.getByRole("complementary", { name: "Side bar" });
    await expect(side.getByRole("heading", { name: "Notes" })).toBeVisible();
    await expect(side.getByRole("listitem")).toHaveCount(1);

    const [saved] = await notesOfItem();
    expect(saved.chapter_id).toBe(chapter.chapter_id);
    expect(saved.title).toBe(item.title ?? "Audio note");
    expect(saved.body).toBe(expected);
    expect(sentenceAt(details, saved.chapter_audio_offset_ms!)).toBe(expected);
    await expect(side.getByRole("listitem")).toContainText(saved.body);
  });

  const side = page.getByRole("complementary", { name: "Side bar" });
  await test.step("edit the title and body from the notes panel", async () => {
    await side.getByRole("button", { name: "Edit" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("Title").fill("Kepler <b>orbit</b> notes");
    await dialog.getByLabel("Body").fill('=1+2, "quoted"\nsecond line');
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect(dialog).toBeHidden();
    // Shown as text, never as markup.
    await expect(side.getByRole("heading", { name: "Kepler <b>orbit</b> notes" })).toBeVisible();
    await expect.poll(async () => (await notesOfItem())[0].title).toBe("Kepler <b>orbit</b> notes");
  });

  await test.step("export CSV produces the file with the expected content", async () => {
    await side.getByRole("button", { name: "Export all notes" }).click();
    const dialog = page.getByRole("dialog");
    const preview = dialog.getByTestId("export-preview");
    await expect(preview).toContainText("Kepler <b>orbit</b> notes");
    const downloading = page.waitForEvent("download");
    await dialog.getByRole("button", { name: "Export" }).click();
    const download = await downloading;
    expect(download.suggestedFilename()).toBe("notes-export.txt");
    const text = await download.createReadStream().then(async (stream) => {
      const chunks: Buffer[] = [];
      for await (const chunk of stream) chunks.push(chunk as Buffer);
      return Buffer.concat(chunks).toString("utf8");
    });
    const [note] = await notesOfItem();
    const seconds = Math.floor(note.chapter_audio_offset_ms! / 1000);
    const stamp = `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`;
    const lines = text.split("\n");
    expect(lines[0]).toBe("Title,Body,Created At,Updated At,Timestamp,Paragraph");
    // The formula-looking body is neutralised and quoted, its line feed kept inside the quotes;
    // dates carry a comma, so they are quoted too.
    expect(text).toMatch(
      new RegExp(
        `^Kepler <b>orbit</b> notes,"'=1\\+2, ""quoted""\\nsecond line","\\w+ \\d+\\w\\w, \\d{4} at [^"]+","\\w+ \\d+\\w\\w, \\d{4} at [^"]+",${stamp},[1-9]\\d*$`,
        "m",
      ),
    );
    await expect(dialog).toBeHidden();
  });

  await test.step("search on the notes page is exact and case-sensitive", async () => {
    await page.getByRole("navigation", { name: "Main" }).getByRole("link", { name: "Notes" }).click();
    await expect(page).toHaveURL(/\/notes$/);
    const table = page.getByRole("table", { name: "Notes" });
    await expect(table.getByRole("row", { name: "Kepler <b>orbit</b> notes" })).toBeVisible();
    const search = page.getByRole("searchbox", { name: "Search" });
    await search.fill("second line");
    await expect(table.getByRole("row")).toHaveCount(1);
    await search.fill("KEPLER");
    await expect(page.getByText("No notes available")).toBeVisible();
    await search.fill("");
  });

  await test.step("delete removes the note from the notes page and the service", async () => {
    const row = page.getByRole("row", { name: "Kepler <b>orbit</b> notes" });
    await row.getByRole("button", { name: "Delete" }).click();
    await expect(row).toBeHidden();
    await expect.poll(async () => (await notesOfItem()).length).toBe(0);
  });
});
