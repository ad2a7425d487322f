import { atomWithStorage } from "jotai/utils";
import { isBoolean, jsonLocalStorage } from "@/lib/json-storage";

/** The extension tip stays hidden once dismissed, until the next sign-out. */
export const hideExtensionTipAtom = atomWithStorage<boolean>(
  "hideExtensionTipAtom",
  false,
  jsonLocalStorage(isBoolean),
  { getOnInit: true },
);
