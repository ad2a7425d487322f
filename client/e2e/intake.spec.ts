import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { expect, test, type Page } from "@playwright/test";
import { email, signIn } from "./session";

async function openIntake(page: Page, entry: string) {
  await page.getByRole("button", { name: "Start sonvera" }).click();
  await page.getByRole("menuitem", { name: entry }).click();
  return page.getByRole("dialog");
}

const card = (page: Page, title: string) => page.getByRole("group", { name: title, exact: true });

// Narration runs on the service, so cards take a while to turn up.
const CONVERSION_TIMEOUT = 150_000;

// A web page served on loopback for the link conversion.
let site: Server;
let siteUrl = "";
test.beforeAll(async () => {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  site = createServer((req, res) => {
    if (req.url !== "/tides.html") {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    res.end(
      "<html><head><title>Tide Tables Explained</title></head><body><h1>Tide Tables Explained</h1>" +
        "<p>High water comes twice a day. The moon pulls the sea.</p></body></html>",
    );
  });
  await new Promise<void>((resolve) => site.listen(0, "127.0.0.1", resolve));
  siteUrl = `http://127.0.0.1:${(site.address() as AddressInfo).port}/tides.html`;
});
test.afterAll(async () => {
  await new Promise((resolve) => site.close(resolve));
});

test("two picked files both complete, the toast counts them, and they reach the library", async ({ page }) => {
  test.setTimeout(CONVERSION_TIMEOUT + 60_000);
  await signIn(page);
  const dialog = await openIntake(page, "Upload a file");
  await expect(dialog.getByRole("heading", { name: "Upload a file" })).toBeVisible();
  await dialog.locator('input[type="file"]').setInputFiles([
    {
      name: "harbour-walk.txt",
      mimeType: "text/plain",
      buffer: Buffer.from("Harbour Walk\n\nGulls circled the boats at dawn.\n"),
    },
    {
      name: "garden-notes.html",
      mimeType: "text/html",
      buffer: Buffer.from(
        "<html><head><title>Garden Notes</title></head><body><p>Plant the beans in April.</p></body></html>",
      ),
    },
  ]);
  const rows = dialog.getByRole("list", { name: "Uploads" }).getByRole("listitem");
  await expect(rows).toHaveCount(2);
  await expect(rows.nth(0)).toContainText("Upload Complete");
  await expect(rows.nth(1)).toContainText("Upload Complete");
  await expect(page.getByText("Added 2 files to your library")).toBeVisible();
  const fontOf = (selector: string) =>
    page
      .locator(selector)
      .first()
      .evaluate((el) => getComputedStyle(el).fontFamily);
  expect(await fontOf("[data-sonner-toast]"), "toasts are set in the page's typeface").toBe(await fontOf("body"));
  await expect(dialog.getByText("After uploading, it takes minutes to convert to audio.")).toBeVisible();

  await page.keyboard.press("Escape");
  await expect(card(page, "Garden Notes")).toBeVisible({ timeout: CONVERSION_TIMEOUT });
  await expect(card(page, "Harbour Walk")).toBeVisible({ timeout: CONVERSION_TIMEOUT });
  await expect(page.getByTestId("processing-card")).toHaveCount(0, { timeout: CONVERSION_TIMEOUT });
});

test("a web page on loopback is converted from its address", async ({ page }) => {
  test.setTimeout(CONVERSION_TIMEOUT + 60_000);
  await signIn(page);
  const dialog = await openIntake(page, "Link to web page or PDF");
  await dialog.getByLabel("URL").fill(siteUrl);
  await dialog.getByRole("button", { name: "Convert to audio" }).click();
  await expect(page.getByText(`Added ${siteUrl} to your library`)).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(card(page, "Tide Tables Explained")).toBeVisible({ timeout: CONVERSION_TIMEOUT });
});

test("a bare host name is refused with Invalid url", async ({ page }) => {
  await signIn(page);
  const dialog = await openIntake(page, "Link to web page or PDF");
  await dialog.getByLabel("URL").fill("example.com");
  await dialog.getByRole("button", { name: "Convert to audio" }).click();
  await expect(dialog.getByText("Invalid url")).toBeVisible();
  await expect(dialog).toBeVisible();
});

test("an address the service refuses is told as an error with its reason, never as added", async ({ page }) => {
  await signIn(page);
  const dialog = await openIntake(page, "Link to web page or PDF");
  // A scheme the service does not fetch: refused when the conversion is asked for.
  const address = "ftp://127.0.0.1/notes.txt";
  await dialog.getByLabel("URL").fill(address);
  const answer = page.waitForResponse((r) => r.url().endsWith("/audio/convert-url"));
  await dialog.getByRole("button", { name: "Convert to audio" }).click();
  const refusal = await answer;
  expect(refusal.status()).toBeGreaterThanOrEqual(400);
  const { error_reason } = (await refusal.json()) as { error_reason: string };
  expect(error_reason).not.toBe("");
  await expect(page.getByText(error_reason)).toBeVisible();
  await expect(page.getByText(`Added ${address} to your library`)).toHaveCount(0);
  await expect(dialog).toBeVisible();
  await expect(dialog.getByLabel("URL")).toHaveValue(address);
});
