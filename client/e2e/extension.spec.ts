import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";
import { chromium, expect, test, type BrowserContext } from "@playwright/test";
import { chromiumLaunchOptions } from "../chromium-launch";
import { submitSignIn } from "./session";
import { baseURL, buildExtension, requireAccount, runFolder } from "./support";

// Chromium names an unpacked extension without a key after its folder's path.
function unpackedExtensionId(dir: string): string {
  const hex = createHash("sha256").update(path.resolve(dir)).digest("hex").slice(0, 32);
  return [...hex].map((d) => String.fromCharCode(97 + parseInt(d, 16))).join("");
}

function pngSize(file: string): [number, number] {
  const png = readFileSync(file);
  expect(png.subarray(1, 4).toString()).toBe("PNG");
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

const ARTICLE = `<!doctype html><html><head><title>Loopback article</title></head><body><article>
<h1>Loopback article</h1><p>The popup sent this page to the local service.</p>
<p>It is short, so the narration is ready soon after.</p></article></body></html>`;

let extensionDir: string;
let context: BrowserContext;
let pageServer: Server;
let pageUrl: string;

test.beforeAll(async () => {
  requireAccount();
  test.setTimeout(600_000);
  extensionDir = buildExtension();
  pageServer = createServer((_req, res) => res.writeHead(200, { "Content-Type": "text/html" }).end(ARTICLE));
  await new Promise<void>((resolve) => pageServer.listen(0, "127.0.0.1", resolve));
  pageUrl = `http://127.0.0.1:${(pageServer.address() as AddressInfo).port}/articles/loopback`;
  const launch = chromiumLaunchOptions([
    `--disable-extensions-except=${extensionDir}`,
    `--load-extension=${extensionDir}`,
  ]);
  context = await chromium.launchPersistentContext(runFolder("extension-profile"), { ...launch, headless: true });
});

test.afterAll(async () => {
  await context?.close();
  await new Promise((resolve) => pageServer?.close(resolve));
});

test("the build is a Manifest V3 popup that may reach the service and nothing else", () => {
  const manifest = JSON.parse(readFileSync(path.join(extensionDir, "manifest.json"), "utf8"));
  expect(manifest).toMatchObject({ manifest_version: 3, version: "1.1.3", action: { default_popup: "index.html" } });
  expect(manifest.host_permissions).toEqual([`${new URL(baseURL).origin}/*`]);
  expect(manifest.permissions).toBeUndefined();
  for (const size of [16, 32, 48, 128]) {
    expect(manifest.icons[String(size)]).toBe(`icons/icon${size}.png`);
    expect(pngSize(path.join(extensionDir, manifest.icons[String(size)]))).toEqual([size, size]);
  }
});

test("the popup signs in and converts a loopback page through the local service", async () => {
  test.setTimeout(180_000);
  const popup = `chrome-extension://${unpackedExtensionId(extensionDir)}/index.html`;
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));

  await page.goto(popup);
  await submitSignIn(page);
  await expect(page.getByRole("tab", { name: "Add URL" })).toHaveAttribute("aria-selected", "true");
  const size = await page.evaluate(() =>
    [document.body, document.getElementById("app")!].map((el) => [el.offsetWidth, el.offsetHeight]),
  );
  expect(size).toEqual([
    [375, 600],
    [375, 600],
  ]);

  await page.goto(`${popup}#/add_content?contentURL=${encodeURIComponent(pageUrl)}`);
  await expect(page.getByRole("textbox", { name: "URL" })).toHaveValue(pageUrl);
  await page.getByRole("button", { name: "Convert to Audio" }).click();
  await expect(page.getByRole("button", { name: "Sent" })).toBeVisible();

  const { id, token } = await page.evaluate(() => ({
    id: (JSON.parse(localStorage.getItem("sessionConversionHistoryAtom") ?? "[]") as { id: string }[])[0]?.id,
    token: (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state
      .user.token,
  }));
  expect(id).toBeTruthy();

  // Narrated once the service lists it in the library.
  await expect
    .poll(
      async () => {
        const answer = await page.request.get(`${baseURL}/audio/`, { headers: { Authorization: token } });
        const items = ((await answer.json()) as { data: { audioConversionID: string; title: string | null }[] }).data;
        return items.find((item) => item.audioConversionID === id)?.title ?? null;
      },
      { timeout: 150_000, intervals: [1000] },
    )
    .toBe("Loopback article");

  await page.getByRole("button", { name: "Settings" }).click();
  await expect(page.getByRole("link", { name: pageUrl })).toBeVisible();
  expect(errors).toEqual([]);
  await page.close();
});
