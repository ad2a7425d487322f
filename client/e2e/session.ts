import { expect, type Page } from "@playwright/test";

export const email = process.env.E2E_EMAIL ?? "";
export const password = process.env.E2E_PASSWORD ?? "";

export async function signIn(page: Page) {
  await page.goto("/login");
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Password").fill(password);
  await page.getByRole("button", { name: "Continue with email" }).click();
  await expect(page).toHaveURL(/\/home$/);
}

/** A GET of the service with the signed-in user's token, read straight from the wire. */
export async function serviceGet<T>(page: Page, path: string): Promise<T> {
  const token = await page.evaluate(
    () => (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state.user.token,
  );
  const answer = await page.request.get(path, { headers: { Authorization: token } });
  expect(answer.ok(), path).toBe(true);
  return (await answer.json()) as T;
}
