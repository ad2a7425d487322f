import { atomWithStorage } from "jotai/utils";

/** The extension tip stays hidden once dismissed, until the next sign-out. */
export const hideExtensionTipAtom = atomWithStorage<boolean>("hideExtensionTipAtom", false, undefined, {
  getOnInit: true,
});
