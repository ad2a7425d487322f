import type { UserProfileDTO } from "@/contract/records";

export const PROFILE_FIELDS = ["first_name", "last_name", "dob"] as const;
export type ProfileField = (typeof PROFILE_FIELDS)[number];
export type ProfileFormValues = Record<ProfileField, string>;

export function profileFormValues(profile: UserProfileDTO | undefined): ProfileFormValues {
  return {
    first_name: profile?.first_name ?? "",
    last_name: profile?.last_name ?? "",
    dob: profile?.dob ?? "",
  };
}

function filled(profile: UserProfileDTO | undefined): UserProfileDTO {
  const out: UserProfileDTO = {};
  for (const field of PROFILE_FIELDS) {
    const value = profile?.[field];
    if (value) out[field] = value;
  }
  return out;
}

/**
 * What "Save profile" sends: every filled field of the form, or null when that
 * is nothing or exactly the filled fields the profile already holds. An
 * emptied field is left out, so the form never clears a value.
 */
export function profileChanges(values: UserProfileDTO, current: UserProfileDTO | undefined): UserProfileDTO | null {
  const changes = filled(values);
  const held = filled(current);
  const keys = Object.keys(changes) as ProfileField[];
  if (keys.length === 0) return null;
  const same = keys.length === Object.keys(held).length && keys.every((key) => changes[key] === held[key]);
  return same ? null : changes;
}
