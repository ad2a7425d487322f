import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";
import { CHROME_EXTENSION, MODE } from "@/lib/env";

/** Joins class names; of two conflicting utility classes the later one wins. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

/** Seconds (rounded, halves up) as "mm:ss"; minutes are not capped. */
export function formatTime(seconds: number): string {
  const total = Math.floor(seconds + 0.5);
  const minutes = Math.floor(total / 60);
  const secs = total % 60;
  return `${pad2(minutes)}:${pad2(secs)}`;
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

export function isError(value: unknown): value is Error {
  return value instanceof Error;
}

declare global {
  interface Window {
    __DESKTOP_HOST__?: unknown;
  }
}

/** True inside the desktop host, which defines its marker before any page script. */
export const IS_DESKTOP_HOST: boolean = typeof window !== "undefined" && "__DESKTOP_HOST__" in window;

export function makeEnvString(mode: string, chromeExtension: boolean, desktopHost: boolean) {
  return `${mode}${chromeExtension ? "-chrome-extension" : ""}${desktopHost ? "-desktop" : ""}`;
}

/** Environment tag attached to analytics and error reports, e.g. "production-desktop". */
export const envString: string = makeEnvString(MODE, CHROME_EXTENSION, IS_DESKTOP_HOST);
