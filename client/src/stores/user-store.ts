import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { logger } from "@/lib/logger";

export interface User {
  email: string;
  token: string;
  rssUrl: string;
  userId: string;
}

interface UserState {
  user: User | null;
  login: (user: User) => void;
  logout: () => void;
}

type PersistedUserState = Pick<UserState, "user">;

export const USER_STORAGE_KEY = "user-storage";
const STORE_VERSION = 0;

const USER_FIELDS = ["email", "token", "rssUrl", "userId"] as const;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/*
 * Reads `{"state":{"user":…},"version":0}`; anything else restores a
 * signed-out store. Checked by hand: this runs at start-up, and a schema
 * library here would weigh on the entry script for four text fields.
 */
export function parseStoredUser(text: string | null): User | null {
  if (text === null) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(raw) || raw.version !== STORE_VERSION || !isRecord(raw.state)) return null;
  const stored = raw.state.user;
  if (!isRecord(stored) || !USER_FIELDS.every((field) => typeof stored[field] === "string")) return null;
  const { email, token, rssUrl, userId } = stored as Record<(typeof USER_FIELDS)[number], string>;
  return { email, token, rssUrl, userId };
}

const userStorage: PersistStorage<PersistedUserState> = {
  getItem: (name) => {
    let text: string | null = null;
    try {
      text = localStorage.getItem(name);
    } catch {
      return null;
    }
    return { state: { user: parseStoredUser(text) }, version: STORE_VERSION };
  },
  setItem: (name, value: StorageValue<PersistedUserState>) => {
    localStorage.setItem(
      name,
      JSON.stringify({ state: { user: value.state.user }, version: value.version ?? STORE_VERSION }),
    );
  },
  removeItem: (name) => localStorage.removeItem(name),
};

export const useUserStore = create<UserState>()(
  persist(
    (set) => ({
      user: null,
      login: (user) => {
        logger.log("saving user to user store cache");
        useUserStore.persist.clearStorage();
        set({ user });
      },
      logout: () => {
        logger.log("clearing user from user store cache");
        useUserStore.persist.clearStorage();
        set({ user: null });
      },
    }),
    {
      name: USER_STORAGE_KEY,
      version: STORE_VERSION,
      storage: userStorage,
      partialize: (state) => ({ user: state.user }),
    },
  ),
);

/** Start-up step: take the signed-in user from local storage again. */
export function restoreUserStore(): void {
  void useUserStore.persist.rehydrate();
}

export function isUserLoggedIn(): boolean {
  const user = useUserStore.getState().user;
  return !!user && user.token !== "" && user.userId !== "";
}

export function useUserToken(): { token: string | undefined; isAuthorized: boolean } {
  const token = useUserStore((state) => state.user?.token);
  return { token, isAuthorized: !!token };
}

/** Every service call passes its token through this before going out. */
export function validTokenGuard(token: string | null | undefined): string {
  if (!token) throw new Error("User not logged in");
  return token;
}
