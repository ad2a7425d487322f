import { existsSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import {
  admin,
  convertText,
  data,
  newAccount,
  PASSWORD,
  requireServiceCommandLine,
  signInAs as signIn,
  waitForNarration,
  type Conversion,
} from "./accounts";
import { userToken } from "./session";

requireServiceCommandLine();

test("choosing a voice saves it once, and the next conversion is narrated with it", async ({ page }) => {
  const email = newAccount("voice");
  await signIn(page, email);
  const writes: string[] = [];
  page.on("request", (request) => {
    if (request.method() === "POST" && new URL(request.url()).pathname === "/user/preferences") {
      writes.push(request.postData() ?? "");
    }
  });
  await page.goto("/settings");
  await expect(page.getByRole("heading", { name: "Settings" })).toBeVisible();
  await expect(page.getByRole("radio", { name: "Will" })).toBeChecked();

  const saved = page.waitForResponse((r) => r.request().method() === "POST" && r.url().endsWith("/user/preferences"));
  await page.getByText("Amy", { exact: true }).click();
  expect((await saved).ok()).toBe(true);
  await page.waitForResponse((r) => r.request().method() === "GET" && r.url().endsWith("/user/preferences"));
  await expect(page.getByRole("radio", { name: "Amy" })).toBeChecked();
  expect(writes.map((body) => JSON.parse(body))).toEqual([{ updates: { voice: "AMY" } }]);

  const token = await userToken(page);
  const conversion = await convertText(page, token, "The chosen voice reads this short line.");
  expect(conversion.voice).toBe("AMY");
  await waitForNarration(page, token, conversion.id);
  const item = await page.request.get(`/audio/${conversion.id}`, { headers: { Authorization: token } });
  expect(((await item.json()) as { data: { audioConversion: Conversion } }).data.audioConversion.voice).toBe("AMY");
});

test("a sample plays, pauses and plays beside another", async ({ page }) => {
  await signIn(page, newAccount("sample"));
  await page.goto("/settings");
  const will = page.getByRole("button", { name: "Play Will" });
  const amy = page.getByRole("button", { name: "Play Amy" });
  // Pressing before the waveform is drawn does nothing, so press until it plays.
  await expect(async () => {
    await will.click();
    await expect(will).toHaveAttribute("aria-pressed", "true", { timeout: 1000 });
  }).toPass();
  await amy.click();
  await expect(amy).toHaveAttribute("aria-pressed", "true");
  await expect(will).toHaveAttribute("aria-pressed", "true");
  await will.click();
  await expect(will).toHaveAttribute("aria-pressed", "false");
  await amy.click();
  await expect(amy).toHaveAttribute("aria-pressed", "false");
});

test("an administrator's plan is cancelled from the plan page", async ({ page }) => {
  const email = newAccount("plan");
  admin("user", "plan", email, "yearly");
  await signIn(page, email);
  await page.goto("/plan");
  const plan = page.getByRole("region", { name: "Your plan" });
  await expect(plan.getByText("1 year plan")).toBeVisible();
  await expect(plan.getByText("$139", { exact: true })).toBeVisible();
  await expect(plan.getByText("$11.58 /month")).toBeVisible();
  await expect(plan.getByText("active")).toBeVisible();

  await page.getByRole("button", { name: "Cancel Subscription" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByRole("textbox").fill("Testing the way out.");
  await dialog.getByRole("button", { name: "Cancel subscription" }).click();
  await expect(dialog.getByRole("heading", { name: "Your subscription has been canceled" })).toBeVisible();
  await expect(page.getByText("Subscription canceled")).toBeVisible();
  await dialog.getByRole("button", { name: "Back to Home" }).click();

  await expect(page).toHaveURL(/\/plan$/);
  await expect(plan.getByText("canceled")).toBeVisible();
  await expect(plan.getByText("NA")).toBeVisible();
  await expect(page.getByRole("button", { name: "Cancel Subscription" })).toHaveCount(0);
  await expect(page.getByText(/^Your current plan will expire in \d+ days\.$/)).toBeVisible();
});

test.describe("plan states set by the administrator", () => {
  for (const [state, expected] of [
    ["none", "No plan"],
    ["expiring", "Your current plan will expire soon."],
    ["store", "You linked your payment via an apple device"],
  ] as const) {
    test(`${state}`, async ({ page }) => {
      const email = newAccount(`plan-${state}`);
      admin("user", "plan", email, state);
      await signIn(page, email);
      await page.goto("/plan");
      await expect(page.getByText(expected)).toBeVisible();
    });
  }
});

test("the profile is edited and kept", async ({ page }) => {
  const email = newAccount("profile");
  await signIn(page, email);
  await page.goto("/profile");
  await expect(page.getByRole("heading", { level: 1, name: email })).toBeVisible();
  await page.getByRole("button", { name: "Save profile" }).click();
  await expect(page.getByText("No changes made")).toBeVisible();

  await page.getByLabel("First Name").fill("Ada");
  await page.getByLabel("Last Name").fill("Lovelace");
  await page.getByLabel("Date of Birth").fill("1990-12-10");
  await page.getByRole("button", { name: "Save profile" }).click();
  await expect(page.getByText("Profile saved")).toBeVisible();
  await expect(page.getByRole("heading", { level: 1, name: "Ada Lovelace" })).toBeVisible();

  await page.reload();
  await expect(page.getByLabel("Date of Birth")).toHaveValue("1990-12-10");
  await expect(page.getByLabel("Last Name")).toHaveValue("Lovelace");
});

test("deleting the account signs out, clears local data and removes its files", async ({ page }) => {
  const email = newAccount("delete");
  await signIn(page, email);
  const token = await userToken(page);
  const conversion = await convertText(page, token, "A short document that goes away with its owner.");
  await waitForNarration(page, token, conversion.id);
  const note = await page.request.post("/notes/upsert-many", {
    headers: { Authorization: token },
    data: { notes: [{ audio_conversion_id: conversion.id, body: "kept until the end", title: "n", user_id: "" }] },
  });
  expect(note.ok()).toBe(true);
  const itemFolder = join(data, "items", conversion.id);
  expect(existsSync(itemFolder)).toBe(true);
  await page.evaluate(
    (id) => localStorage.setItem("sessionConversionHistoryAtom", JSON.stringify([{ id }])),
    conversion.id,
  );

  await page.goto("/profile");
  await page.getByRole("button", { name: "More options" }).click();
  await page.getByRole("button", { name: "Delete my account" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Delete account" }).click();

  await expect(page).toHaveURL(/\/login/);
  await expect(page.getByText("Account deleted")).toBeVisible();
  const stored = await page.evaluate(() => ({
    user: (JSON.parse(localStorage.getItem("user-storage") ?? "null") as { state: { user: unknown } }).state.user,
    history: localStorage.getItem("sessionConversionHistoryAtom"),
  }));
  expect(stored).toEqual({ user: null, history: "[]" });
  expect(existsSync(itemFolder)).toBe(false);
  expect(admin("user", "list")).not.toContain(email);
  const signInAgain = await page.request.post("/user/login", { data: { email, password: PASSWORD } });
  expect(signInAgain.ok()).toBe(false);
});
