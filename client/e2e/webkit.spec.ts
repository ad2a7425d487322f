import { expect, test, type Page } from "@playwright/test";
import { PASSWORD, convertText, newAccount, requireServiceCommandLine, waitForNarration } from "./accounts";
import { baseURL } from "./support";
import { inWebKit, type WebKitStep } from "./webkit";

requireServiceCommandLine();

// What WebKitGTK does differently from Chromium, checked in WebKitGTK with
// the client and the service as they are.

/** In the page: waits for what the probe finds, failing after 15 s. */
const UNTIL = `const until = async (probe, what) => {
  for (const end = Date.now() + 15000; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    const found = probe();
    if (found) return found;
  }
  throw new Error("not found: " + what);
};`;

/** An account of its own, and the step that leaves its user in the client's storage. */
async function account(page: Page): Promise<{ token: string; userId: string; signIn: WebKitStep }> {
  const email = newAccount("webkit");
  const login = await page.request.post("/user/login", { data: { email, password: PASSWORD } });
  expect(login.ok()).toBe(true);
  const { Authorization: token, _id: userId } = (await login.json()) as { Authorization: string; _id: string };
  const user = JSON.stringify({ state: { user: { email, token, rssUrl: "", userId } }, version: 0 });
  return {
    token,
    userId,
    signIn: { url: `${baseURL}/login`, script: `localStorage.setItem("user-storage", ${JSON.stringify(user)});` },
  };
}

test("in the desktop host's engine the share card's logo keeps its proportions", async ({ page }) => {
  const { token, userId, signIn } = await account(page);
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

  const [, logo] = await inWebKit([
    signIn,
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

test("in the desktop host's engine a play after a seek made while paused goes on from there", async ({ page }) => {
  test.setTimeout(120_000);
  const { token, signIn } = await account(page);
  const sentence = "The tide comes in over the flats while the gulls follow the boats out of the harbour.";
  const conversion = await convertText(page, token, Array(6).fill(sentence).join(" "));
  await waitForNarration(page, token, conversion.id);
  const item = await page.request.get(`/audio/${conversion.id}`, { headers: { Authorization: token } });
  const { chapters } = ((await item.json()) as { data: { audioConversion: { chapters: { children: Chapter[] } } } })
    .data.audioConversion;

  const [, played] = await inWebKit([
    signIn,
    {
      url: `${baseURL}/readalong/${conversion.id}/${chapters.children[0].chapter_id}`,
      script: `${UNTIL}
        const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
        const button = (name) => document.querySelector('footer button[aria-label="' + name + '"]');
        const at = () => Number(document.querySelector('footer [role="slider"]').getAttribute("aria-valuenow"));
        (await until(() => button("Play"), "the play button")).click();
        (await until(() => button("Pause"), "the pause button")).click();
        await sleep(500);
        (await until(() => document.querySelector('.ra-word[data-w="40"]'), "a word")).click();
        await until(() => at() > 0, "the seek");
        const sought = at();
        (await until(() => button("Play"), "the play button again")).click();
        const heard = [];
        for (let i = 0; i < 8; i++) {
          await sleep(500);
          heard.push(at());
        }
        return { sought, heard };`,
    },
  ]);
  const { sought, heard } = played as { sought: number; heard: number[] };
  expect(Math.min(...heard), `from ${sought} s it never falls back: ${heard.join(" ")}`).toBeGreaterThanOrEqual(sought);
  expect(heard.at(-1)!, `it goes on: ${heard.join(" ")}`).toBeGreaterThan(sought);
});

interface Chapter {
  chapter_id: string;
}
