import { expect, test, type Page } from "@playwright/test";

const email = process.env.E2E_EMAIL ?? "";
const password = process.env.E2E_PASSWORD ?? "";

async function signIn(page: Page) {
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Password").fill(password);
  await page.getByRole("button", { name: "Continue with email" }).click();
}

function storedUser(page: Page) {
  return page.evaluate(() => {
    const text = localStorage.getItem("user-storage");
    return text === null ? null : (JSON.parse(text) as { state: { user: { email: string } | null }; version: number });
  });
}

test.beforeAll(() => {
  expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
  expect(password, "E2E_PASSWORD must be set").not.toBe("");
});

test("signs in with the seeded account, stays signed in across a reload, signs out", async ({ page }) => {
  await page.goto("/");
  await expect(page).toHaveURL(/\/login\?redirect=%2Fhome$/);
  await expect(page.getByRole("heading", { name: "Welcome back" })).toBeVisible();

  await signIn(page);
  await expect(page).toHaveURL(/\/home$/);
  const stored = await storedUser(page);
  expect(stored?.version).toBe(0);
  expect(stored?.state.user?.email).toBe(email);

  await page.reload();
  await expect(page).toHaveURL(/\/home$/);
  await expect(page.getByRole("button", { name: "Profile" })).toBeVisible();

  await page.getByRole("button", { name: "Profile" }).click();
  await page.getByRole("menuitem", { name: /Log out/ }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect((await storedUser(page))?.state.user).toBeNull();

  await page.goto("/notes");
  await expect(page).toHaveURL(/\/login\?redirect=%2Fnotes$/);
});

test("a wrong password shows the fixed failure text and stays on sign-in", async ({ page }) => {
  await page.goto("/login");
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Password").fill(`${password}-wrong`);
  await page.getByRole("button", { name: "Continue with email" }).click();
  await expect(page.getByText("Login failed, please try again.")).toBeVisible();
  await expect(page).toHaveURL(/\/login$/);
});

test("an outside redirect after sign-in lands inside the client", async ({ page }) => {
  await page.goto(`/login?redirect=${encodeURIComponent("//example.invalid/steal")}`);
  await signIn(page);
  await expect(page).toHaveURL(/\/home$/);
  expect(new URL(page.url()).host).toBe(new URL(test.info().project.use.baseURL!).host);
});
