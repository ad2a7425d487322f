import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { expect, test } from "@playwright/test";
import { signIn, userToken } from "./session";
import { baseURL, buildClientVariant, requireAccount } from "./support";

// Every outside service configured, none of them reachable.
const TELEMETRY_SETTINGS = {
  VITE_SENTRY_DSN: "https://0123456789abcdef0123456789abcdef@o1234.ingest.example.invalid/1234567890123456",
  VITE_CLARITY_PROJECT_ID: "abcde12345",
  VITE_USERSNAP_SPACE_API_KEY: "0a1b2c3d-0000-4000-8000-000000000001",
  VITE_USERSNAP_PROJECT_API_KEY: "0a1b2c3d-0000-4000-8000-000000000002",
  VITE_AMPLITUDE_API_KEY: "0123456789abcdef0123456789abcdef",
  VITE_AMPLITUDE_DEPLOYMENT_KEY: "client-0123456789abcdef",
};

const CONTENT_TYPES: Record<string, string> = {
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

interface Chapter {
  chapter_id: string;
}
interface Item {
  audioConversionID: string;
  audioConversion: { chapters?: { children: Chapter[] } | null };
}

let dist: string;

test.beforeAll(() => {
  requireAccount();
  test.setTimeout(600_000);
  dist = buildClientVariant("telemetry-build", TELEMETRY_SETTINGS);
});

test("with every telemetry service configured but unreachable the app starts and plays", async ({ context, page }) => {
  test.setTimeout(180_000);
  const origin = new URL(baseURL).origin;
  const outside = new Map<string, number>();
  // This run's service answers the API; the page and its scripts come from the telemetry build.
  await context.route(
    (url) =>
      url.origin !== origin ||
      url.pathname.startsWith("/assets/") ||
      /^\/(login|home|readalong\/|$)/.test(url.pathname),
    async (route) => {
      const url = new URL(route.request().url());
      if (url.origin !== origin) {
        outside.set(url.host, (outside.get(url.host) ?? 0) + 1);
        return route.abort("internetdisconnected");
      }
      const file = url.pathname.startsWith("/assets/") ? path.join(dist, url.pathname) : path.join(dist, "index.html");
      if (!existsSync(file)) return route.fallback();
      return route.fulfill({
        body: readFileSync(file),
        contentType: CONTENT_TYPES[path.extname(file)] ?? "text/html",
      });
    },
  );
  const pageErrors: string[] = [];
  const consoleErrors: string[] = [];
  let analyticsLines = 0;
  page.on("pageerror", (error) => pageErrors.push(error.message));
  page.on("console", (message) => {
    // The browser's own line for each refused outside request is not the client's doing;
    // the analytics clients log their own failed uploads, counted apart.
    const text = message.text();
    if (message.type() !== "error" || text.startsWith("Failed to load resource")) return;
    if (/amplitude|experiment\.esm/i.test(text)) analyticsLines += 1;
    else consoleErrors.push(text);
  });

  await signIn(page);
  await expect(page.locator('head script[src="https://www.clarity.ms/tag/abcde12345"]')).toHaveCount(1);
  await expect(page.getByRole("link", { name: "Support" })).toHaveAttribute("href", /^mailto:/);

  const token = await userToken(page);
  const items = (
    (await (await page.request.get("/audio/", { headers: { Authorization: token } })).json()) as {
      data: Item[];
    }
  ).data;
  const item = items.find((i) => (i.audioConversion.chapters?.children.length ?? 0) > 0)!;
  expect(item, "the demo library needs an item with chapters").toBeTruthy();
  await page.goto(`/readalong/${item.audioConversionID}/${item.audioConversion.chapters!.children[0].chapter_id}`);
  const bar = page.getByRole("contentinfo");
  await bar.getByRole("button", { name: "Play", exact: true }).click();
  await expect(bar.getByRole("button", { name: "Pause", exact: true })).toBeVisible();
  await expect
    .poll(async () => Number(await bar.getByRole("slider", { name: "Seek" }).getAttribute("aria-valuenow")))
    .toBeGreaterThan(0);

  console.log(
    "requests to unreachable services:",
    Object.fromEntries(outside),
    "analytics error lines:",
    analyticsLines,
  );
  expect(pageErrors).toEqual([]);
  expect(consoleErrors).toEqual([]);
  // Error reporting, the recording tag and the feedback widget gave up or wait; none keeps knocking.
  for (const [host, count] of outside) {
    if (/ingest|clarity|usersnap/.test(host)) expect(count, host).toBeLessThanOrEqual(10);
  }
});
