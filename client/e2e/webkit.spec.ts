import { expect, test } from "@playwright/test";
import { PASSWORD, convertText, newAccount, requireServiceCommandLine } from "./accounts";
import { baseURL } from "./support";
import { inWebKit } from "./webkit";

requireServiceCommandLine();

// What WebKitGTK draws differently from Chromium, checked in WebKitGTK with
// the client and the service as they are.

/** In the page: waits for what the probe finds, failing after 15 s. */
const UNTIL = `const until = async (probe, what) => {
  for (const end = Date.now() + 15000; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    const found = probe();
    if (found) return found;
  }
  throw new Error("not found: " + what);
};`;

test("in the desktop host's engine the share card's logo keeps its proportions", async ({ page }) => {
  const email = newAccount("webkit");
  const login = await page.request.post("/user/login", { data: { email, password: PASSWORD } });
  expect(login.ok()).toBe(true);
  const { Authorization: token, _id: userId } = (await login.json()) as { Authorization: string; _id: string };
  const conversion = await convertText(page, token, "The gulls followed the boats.");
  const note = await page.request.post("/notes/upsert-many", {
    headers: { Authorization: token },
    data: {
      notes: [
        { audio_conversion_id: conversion.id, title: "Gulls", body: "They followed the boats.", user_id: userId },
      ],
    },
  });
  expect(note.ok()).toBe(true);

  const user = { state: { user: { email, token, rssUrl: "", userId } }, version: 0 };
  const [, logo] = await inWebKit([
    {
      url: `${baseURL}/login`,
      script: `localStorage.setItem("user-storage", ${JSON.stringify(JSON.stringify(user))});`,
    },
    {
      url: `${baseURL}/notes`,
      script: `${UNTIL}
        (await until(() => document.querySelector('button[aria-label="Share"]'), "the Share button")).click();
        const img = await until(() => {
          const i = document.querySelector('[role="dialog"] img[alt="Sonvera"]');
          return i && i.complete && i.naturalWidth > 0 ? i : null;
        }, "the logo");
        const box = img.getBoundingClientRect();
        return { shown: box.width / box.height, own: img.naturalWidth / img.naturalHeight };`,
    },
  ]);
  const { shown, own } = logo as { shown: number; own: number };
  expect(shown, "the logo is drawn with its own width-to-height ratio").toBeCloseTo(own, 1);
});
