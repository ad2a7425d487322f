import { isBoolean, jsonLocalStorage } from "@/lib/json-storage";

const isTab = (v: unknown): v is "addUrl" | "addFile" => v === "addUrl" || v === "addFile";

describe("JSON cells in local storage", () => {
  afterEach(() => localStorage.clear());

  it.each([
    [null, "addUrl"],
    ['"addFile"', "addFile"],
    ["addFile", "addUrl"],
    ['"somewhere"', "addUrl"],
    ["{", "addUrl"],
  ])("stored %j reads as %j", (stored, expected) => {
    if (stored !== null) localStorage.setItem("tab", stored);
    expect(jsonLocalStorage(isTab).getItem("tab", "addUrl")).toBe(expected);
  });

  it("writes JSON text and follows changes made in another window", () => {
    const storage = jsonLocalStorage(isBoolean);
    storage.setItem("tip", true);
    expect(localStorage.getItem("tip")).toBe("true");

    const seen: boolean[] = [];
    const stop = storage.subscribe!("tip", (v) => seen.push(v), false);
    const change = (key: string, newValue: string | null) =>
      window.dispatchEvent(new StorageEvent("storage", { key, newValue, storageArea: localStorage }));
    change("tip", "false");
    change("other", "true");
    change("tip", "not json");
    stop!();
    change("tip", "true");
    expect(seen).toEqual([false, false]);
  });
});
