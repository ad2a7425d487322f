import { atom } from "jotai";
import { atomWithStorage } from "jotai/utils";
import { jsonLocalStorage } from "@/lib/json-storage";

export type ExtensionTab = "addUrl" | "addFile";
const isExtensionTab = (value: unknown): value is ExtensionTab => value === "addUrl" || value === "addFile";

/** The popup's tab is remembered across openings. */
export const extensionTabNavAtom = atomWithStorage<ExtensionTab>(
  "extensionTabNav",
  "addUrl",
  jsonLocalStorage(isExtensionTab),
  { getOnInit: true },
);

export type PopupPage = "home" | "settings";

/** The popup page is not remembered: each opening starts at home. */
export const popupPageAtom = atom<PopupPage>("home");
