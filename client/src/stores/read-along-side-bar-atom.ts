import { atom } from "jotai";

export type ReadalongSidebarState = "closed" | "chapters" | "notes";

/** What the read-along side bar shows; kept in memory for the life of the client. */
export const readalongSidebarStateAtom = atom<ReadalongSidebarState>("closed");
