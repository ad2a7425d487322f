import { useCallback } from "react";
import { create } from "zustand";
import {
  FEATURE_FLAG_DEVTOOLS,
  MOCK_SUBSCRIPTION_ENDPOINT,
  QUERY_DEVTOOLS,
  ROUTER_DEVTOOLS,
  SHOW_DELETE_ACCOUNT_OTP_EMAIL,
  SHOW_FILES_TAB,
  SHOW_LOOP,
  SHOW_NEW_CATEGORIES,
  SHOW_NOTIFICATIONS,
  SHOW_PLAN,
  SHOW_PLAN_SWITCHER,
  SHOW_RECENTLY_PLAYED,
  SHOW_REFER_A_FRIEND,
  SHOW_REGISTER,
  SHOW_RESIZABLE_HOME_PAGE,
  SHOW_SHUFFLE,
} from "@/lib/env";

/** Build-time value of every flag, in catalogue order (also the dialog's order). */
export const envFlags = {
  SHOW_PLAN_SWITCHER,
  SHOW_RESIZABLE_HOME_PAGE,
  SHOW_DELETE_ACCOUNT_OTP_EMAIL,
  SHOW_RECENTLY_PLAYED,
  SHOW_NEW_CATEGORIES,
  SHOW_PLAN,
  SHOW_REFER_A_FRIEND,
  SHOW_FILES_TAB,
  SHOW_NOTIFICATIONS,
  SHOW_SHUFFLE,
  SHOW_LOOP,
  SHOW_REGISTER,
  QUERY_DEVTOOLS,
  ROUTER_DEVTOOLS,
  MOCK_SUBSCRIPTION_ENDPOINT,
  FEATURE_FLAG_DEVTOOLS,
};

export type FeatureFlag = keyof typeof envFlags;
export type FeatureFlags = Record<FeatureFlag, boolean>;

export type FeatureFlagTag =
  "Dev Tool" | "Needs UI Design" | "Needs Backend" | "Needs Frontend" | "Ready For Review" | "In Staging" | "Disabled";

export const featureFlagTagColors: Record<FeatureFlagTag, string> = {
  "Dev Tool": "#E9D5FF",
  "Needs UI Design": "#FEF08A",
  "Needs Backend": "#FECACA",
  "Needs Frontend": "#BFDBFE",
  "Ready For Review": "#BBF7D0",
  "In Staging": "#BBF7D0",
  Disabled: "#E5E7EB",
};

export interface FeatureFlagMetadata {
  description?: string;
  tags?: FeatureFlagTag[];
}

export const featureFlagMetadata: Record<FeatureFlag, FeatureFlagMetadata> = {
  SHOW_PLAN_SWITCHER: { description: "Plan switcher on plan page", tags: ["Needs Frontend"] },
  SHOW_RESIZABLE_HOME_PAGE: {
    description: "Resizable home page layout.",
    tags: ["In Staging", "Ready For Review"],
  },
  SHOW_DELETE_ACCOUNT_OTP_EMAIL: {
    description: "OTP email for account deletion.",
    tags: ["Needs Backend"],
  },
  SHOW_RECENTLY_PLAYED: { description: "Must open side bar to see.", tags: ["Needs Backend"] },
  SHOW_NEW_CATEGORIES: {
    description: "Affects home page layout. UI mocked out.",
    tags: ["Needs Backend"],
  },
  SHOW_PLAN: { description: "Subscription management page.", tags: ["Needs Backend"] },
  SHOW_REFER_A_FRIEND: { description: "Under user avatar.", tags: ["Needs Frontend"] },
  SHOW_FILES_TAB: {
    description: "Only navbar link implemented. Just redirects to home page.",
    tags: ["Needs Frontend"],
  },
  SHOW_NOTIFICATIONS: {
    description: "App bar icon",
    tags: ["Needs Backend", "Needs Frontend", "Needs UI Design"],
  },
  SHOW_SHUFFLE: { description: "Shuffle audio button. Works as expected.", tags: ["Disabled"] },
  SHOW_LOOP: { description: "Loop audio button. Works as expected.", tags: ["Disabled"] },
  SHOW_REGISTER: {
    description: "Soon to be removed. Replaced by staging webflow.",
    tags: ["Dev Tool"],
  },
  QUERY_DEVTOOLS: { description: "Query cache developer panel. Not for production.", tags: ["Dev Tool"] },
  ROUTER_DEVTOOLS: { description: "Router developer panel. Not for production.", tags: ["Dev Tool"] },
  MOCK_SUBSCRIPTION_ENDPOINT: { description: "Mock subscription endpoint for dev.", tags: ["Dev Tool"] },
  FEATURE_FLAG_DEVTOOLS: { description: "This dialog :)", tags: ["Dev Tool"] },
};

interface FeatureFlagState {
  flags: FeatureFlags;
  metadata: Record<FeatureFlag, FeatureFlagMetadata>;
  setFlag: (flag: FeatureFlag, value: boolean) => void;
}

/** In memory only: overrides are gone after a reload. */
export const useFeatureFlagStore = create<FeatureFlagState>()((set) => ({
  flags: { ...envFlags },
  metadata: featureFlagMetadata,
  setFlag: (flag, value) => set((state) => ({ flags: { ...state.flags, [flag]: value } })),
}));

export function useFeatureFlag(flag: FeatureFlag): [boolean, (value: boolean) => void] {
  const value = useFeatureFlagStore((state) => state.flags[flag]);
  const setFlag = useFeatureFlagStore((state) => state.setFlag);
  const set = useCallback((next: boolean) => setFlag(flag, next), [flag, setFlag]);
  return [value, set];
}
