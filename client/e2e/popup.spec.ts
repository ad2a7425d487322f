import { expect, test } from "@playwright/test";
import { signIn, submitSignIn } from "./session";
import { requireAccount } from "./support";

test.beforeAll(requireAccount);

test("Add URL takes the address from contentURL and sends it once", async ({ page }) => {
  await signIn(page);
  const address = `${new URL(page.url()).origin}/no/such/papers/attention.pdf`;

  // The request is held until the test has seen the button say "Sending".
  const sent: string[] = [];
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route("**/audio/convert-url", async (route) => {
    sent.push(route.request().postDataJSON().url as string);
    await released;
    await route.continue();
  });

  await page.goto(`/add_content?contentURL=${encodeURIComponent(address)}`);
  await expect(page.getByRole("textbox", { name: "URL" })).toHaveValue(address);

  const button = page.getByRole("button", { name: "Convert to Audio" });
  await button.dblclick();
  await expect(page.getByRole("button", { name: "Sending" })).toBeDisabled();
  release();
  await expect(page.getByRole("button", { name: "Sent" })).toBeDisabled();
  await expect(page.getByRole("button", { name: "Convert to Audio" })).toBeEnabled();
  expect(sent).toEqual([address]);

  // The conversion is listed under its file name and opens its read-along view.
  await page.getByRole("button", { name: "Settings" }).click();
  const entry = page.getByRole("link", { name: "attention.pdf" });
  await expect(entry).toHaveAttribute("href", /^\/readalong\/[^/]+\/$/);

  // A new address in the search parameters replaces the field's text.
  await page.getByRole("button", { name: "Back" }).click();
  await page.goto("/add_content?contentURL=https%3A%2F%2Fexample.org%2Fnext%2F");
  await expect(page.getByRole("textbox", { name: "URL" })).toHaveValue("https://example.org/next/");
});

test("the tab is remembered and a closed tip stays closed until sign-out", async ({ page }) => {
  await signIn(page);
  await page.goto("/web_extension");
  const tip = page.getByRole("complementary", { name: "Tip" });
  await expect(tip.getByText("CTRL + Shift + A")).toBeVisible();

  await page.getByRole("tab", { name: "Add file" }).click();
  await tip.getByRole("button", { name: "Close tip" }).click();
  await expect(page.getByText("You can save new URLs with")).toBeHidden();

  await page.reload();
  await expect(page.getByRole("tab", { name: "Add file" })).toHaveAttribute("aria-selected", "true");
  await expect(page.getByRole("tab", { name: "Add URL" })).toHaveAttribute("aria-selected", "false");
  await page.getByRole("tab", { name: "Add URL" }).click();
  await expect(page.getByRole("button", { name: "Convert to Audio" })).toBeVisible();
  await expect(page.getByText("You can save new URLs with")).toBeHidden();
  expect(await page.evaluate(() => localStorage.getItem("extensionTabNav"))).toBe('"addUrl"');

  await page.getByRole("button", { name: "Settings" }).click();
  await page.getByRole("button", { name: "Sign out" }).click();
  await expect(page.getByRole("button", { name: "Continue with email" })).toBeVisible();
  await expect(page.getByText("No history yet")).toBeHidden();

  await submitSignIn(page);
  await expect(page).toHaveURL(/\/home$/);
  await page.goto("/web_extension");
  await expect(page.getByText("You can save new URLs with")).toBeVisible();
});
