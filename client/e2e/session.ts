import { expect, test, type Page } from "@playwright/test";

// The seeded account that scripts/e2e.sh exports, and signing in with it.
export const email = process.env.E2E_EMAIL ?? "";
export const password = process.env.E2E_PASSWORD ?? "";

/** Fails the file at once when the run was started without the account. */
export function requireSeededAccount() {
  test.beforeAll(() => {
    expect(email, "E2E_EMAIL must name the seeded account").not.toBe("");
    expect(password, "E2E_PASSWORD must be set").not.toBe("");
  });
}

export interface Credentials {
  email: string;
  password: string;
}

/** Fills and sends the sign-in form shown on the current page; the seeded account unless told otherwise. */
export async function submitSignIn(page: Page, who: Credentials = { email, password }) {
  await page.getByPlaceholder("Email").fill(who.email);
  await page.getByPlaceholder("Password").fill(who.password);
  await page.getByRole("button", { name: "Continue with email" }).click();
}

export async function signIn(page: Page, who: Credentials = { email, password }) {
  await page.goto("/login");
  await submitSignIn(page, who);
  await expect(page).toHaveURL(/\/home$/);
}

/** The signed-in user's token, for calling the service directly. */
export const userToken = (page: Page) =>
  page.evaluate(
    () =>
      (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: { token: string } } }).state.user
        .token,
  );

/** A GET of the service with the signed-in user's token, read straight from the wire. */
export async function serviceGet<T>(page: Page, path: string): Promise<T> {
  const answer = await page.request.get(path, { headers: { Authorization: await userToken(page) } });
  expect(answer.ok(), path).toBe(true);
  return (await answer.json()) as T;
}
