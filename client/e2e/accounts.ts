import { execFileSync } from "node:child_process";
import { expect, test, type Page } from "@playwright/test";
import { signIn } from "./session";

// Accounts of their own, made with the service's command line, so a spec that
// changes a voice, a plan or the library never touches the shared demo account.
export const service = process.env.E2E_SERVICE ?? "";
export const data = process.env.E2E_DATA ?? "";
export const PASSWORD = "correct horse battery staple";

/** Fails the file at once when the run was started without the service's binary and data folder. */
export function requireServiceCommandLine() {
  test.beforeAll(() => {
    expect(service, "E2E_SERVICE must name the service binary").not.toBe("");
    expect(data, "E2E_DATA must name the service's data folder").not.toBe("");
  });
}

export function admin(...args: string[]) {
  return execFileSync(service, [...args, "--data", data], { input: `${PASSWORD}\n`, encoding: "utf8" });
}

export function newAccount(name: string): string {
  const email = `${name}-${Date.now()}-${Math.floor(Math.random() * 1e6)}@example.com`;
  admin("user", "add", email);
  return email;
}

export const signInAs = (page: Page, email: string) => signIn(page, { email, password: PASSWORD });

export interface Conversion {
  id: string;
  voice: string;
}

export interface Document {
  name: string;
  type: string;
  content: string;
}

/** Uploads a document through the signed storage form and converts it, as the upload dialog does. */
export async function convertDocument(page: Page, token: string, doc: Document): Promise<Conversion> {
  const headers = { Authorization: token };
  const target = await page.request.post("/pdf/get-upload-url", { headers, data: { filename: doc.name } });
  expect(target.ok()).toBe(true);
  const { signed_upload_url, fields } = (await target.json()) as {
    signed_upload_url: string;
    fields: Record<string, string>;
  };
  const form = new FormData();
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  form.append("file", new Blob([doc.content], { type: doc.type }), doc.name);
  const stored = await fetch(signed_upload_url, { method: "POST", body: form });
  const location = stored.headers.get("location");
  expect(location).toBeTruthy();
  const converted = await page.request.post("/audio/convert-url", { headers, data: { url: location } });
  expect(converted.ok()).toBe(true);
  return ((await converted.json()) as { audioConversion: Conversion }).audioConversion;
}

/** A short text, converted. */
export const convertText = (page: Page, token: string, text: string) =>
  convertDocument(page, token, { name: "voice.txt", type: "text/plain", content: text });

export async function waitForNarration(page: Page, token: string, id: string) {
  await expect
    .poll(
      async () => {
        const answer = await page.request.get(`/audio/${id}`, { headers: { Authorization: token } });
        return ((await answer.json()) as { data: { audioConversion: { conversionStatus: string } } }).data
          .audioConversion.conversionStatus;
      },
      { timeout: 45_000 },
    )
    .toBe("complete");
}
