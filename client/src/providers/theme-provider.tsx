import { useEffect, useState, type ReactNode } from "react";

const DARK_QUERY = "(prefers-color-scheme: dark)";
export const DARK_MODE_KEY = "dark-mode";

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

/** Follows the operating system's colour preference live, mirroring it to local storage. */
function useSystemDarkMode(): boolean {
  const [dark, setDark] = useState(systemPrefersDark);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const media = window.matchMedia(DARK_QUERY);
    const onChange = (event: MediaQueryListEvent) => setDark(event.matches);
    setDark(media.matches);
    media.addEventListener("change", onChange);
    return () => media.removeEventListener("change", onChange);
  }, []);
  useEffect(() => {
    try {
      localStorage.setItem(DARK_MODE_KEY, JSON.stringify(dark));
    } catch {
      // Only a mirror; nothing depends on it.
    }
  }, [dark]);
  return dark;
}

/** Puts `dark` or `light` on the root element. */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const dark = useSystemDarkMode();
  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove("light", "dark");
    root.classList.add(dark ? "dark" : "light");
  }, [dark]);
  return <>{children}</>;
}
