import type { SyncStorage } from "jotai/vanilla/utils/atomWithStorage";

/**
 * Local-storage cells holding JSON text. A stored text that does not parse, or
 * parses to something the cell cannot hold, reads as nothing stored; a change
 * made in another window of the client arrives through the storage event.
 */
export function jsonLocalStorage<T>(isValid: (value: unknown) => value is T): SyncStorage<T> {
  const read = (text: string | null, fallback: T): T => {
    if (text === null) return fallback;
    try {
      const value: unknown = JSON.parse(text);
      return isValid(value) ? value : fallback;
    } catch {
      return fallback;
    }
  };
  return {
    getItem: (key, initialValue) => read(localStorage.getItem(key), initialValue),
    setItem: (key, value) => localStorage.setItem(key, JSON.stringify(value)),
    removeItem: (key) => localStorage.removeItem(key),
    subscribe: (key, callback, initialValue) => {
      const onStorage = (event: StorageEvent) => {
        if (event.storageArea !== localStorage || event.key !== key) return;
        callback(read(event.newValue, initialValue));
      };
      window.addEventListener("storage", onStorage);
      return () => window.removeEventListener("storage", onStorage);
    },
  };
}

export const isBoolean = (value: unknown): value is boolean => typeof value === "boolean";
