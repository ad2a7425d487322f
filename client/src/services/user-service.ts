import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { everyEntryOf, userPreferencesQueryKey, userProfileQueryKey } from "@/contract/query-keys";
import { logger } from "@/lib/logger";
import { z } from "zod";
import { expectShape, dataWrapper, get, patch, post } from "@/services/api/request";
import {
  NOTE_CAPTURE_LENGTHS,
  UserProfileDTOSchema,
  UserSummaryDTOSchema,
  type CancelSurvey,
  type NoteCaptureLength,
  type StoredUserPreferencesDTO,
  type UserPreferencesDTO,
  type UserProfileDTO,
  type UserSummaryDTO,
} from "@/contract/records";
import { useUserStore, useUserToken, validTokenGuard } from "@/stores/user-store";

export async function getUserProfileReq(token: string): Promise<{ data: UserProfileDTO }> {
  const answer = await get({ path: "/user/profile", token });
  return expectShape(dataWrapper(UserProfileDTOSchema.passthrough()), answer, "GET /user/profile");
}

export async function patchUserProfileReq(token: string, changes: UserProfileDTO): Promise<{ data: UserProfileDTO }> {
  const answer = await patch({ path: "/user/profile", token, payload: { updates: changes } });
  return answer as { data: UserProfileDTO };
}

export const AUDIO_NOTE_CAPTURE_KEY = "audio_note_capture";

function storedNoteCapture(): NoteCaptureLength | undefined {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(AUDIO_NOTE_CAPTURE_KEY);
  } catch {
    return undefined;
  }
  return (NOTE_CAPTURE_LENGTHS as readonly string[]).includes(stored ?? "") ? (stored as NoteCaptureLength) : undefined;
}

export async function getUserPreferencesReq(token: string): Promise<StoredUserPreferencesDTO> {
  const answer = await get({ path: "/user/preferences", token });
  // Only a missing or null capture length is completed. Any other value, and
  // every other field, passes through: one value this client does not know
  // must not fail the whole read.
  const prefs = expectShape(z.object({}).passthrough(), answer, "GET /user/preferences") as Record<string, unknown>;
  const capture = prefs.audio_note_capture;
  return {
    ...prefs,
    audio_note_capture: capture === undefined || capture === null ? (storedNoteCapture() ?? "sentence") : capture,
  } as StoredUserPreferencesDTO;
}

export async function updateUserPreferencesReq(
  token: string,
  updates: Partial<UserPreferencesDTO>,
): Promise<{ data: UserPreferencesDTO }> {
  if (updates.audio_note_capture !== undefined) {
    try {
      localStorage.setItem(AUDIO_NOTE_CAPTURE_KEY, updates.audio_note_capture);
    } catch (error) {
      logger.error("Failed to store audio_note_capture", error);
    }
  }
  const answer = await post({ path: "/user/preferences", token, payload: { updates } });
  return answer as { data: UserPreferencesDTO };
}

export async function getUserSummaryReq(token: string): Promise<UserSummaryDTO> {
  const answer = await get({ path: "/user/summary", token });
  return expectShape(UserSummaryDTOSchema, answer, "GET /user/summary");
}

export async function deleteAccountReq(token: string): Promise<void> {
  await post({ path: "/user/deleteUser", token });
}

export async function postCancelSurveyReq(token: string, survey: CancelSurvey): Promise<void> {
  await post({ path: "/user/post-cancel-survey", token, payload: { data: survey } });
}

export const USER_DATA_STALE_MS = 3600000;

export function userProfileQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: userProfileQueryKey(token),
    queryFn: () => getUserProfileReq(validTokenGuard(token)),
    staleTime: USER_DATA_STALE_MS,
  });
}

export function userPreferencesQueryOptions(token: string | undefined) {
  return queryOptions({
    queryKey: userPreferencesQueryKey(token),
    queryFn: () => getUserPreferencesReq(validTokenGuard(token)),
    staleTime: USER_DATA_STALE_MS,
  });
}

export function useUserProfileQuery() {
  const { token } = useUserToken();
  return useQuery({ ...userProfileQueryOptions(token), enabled: !!token });
}

export function useUserPreferencesQuery() {
  const { token } = useUserToken();
  return useQuery({ ...userPreferencesQueryOptions(token), enabled: !!token });
}

export function usePatchUserProfileMutation() {
  const { token } = useUserToken();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (changes: UserProfileDTO) => patchUserProfileReq(validTokenGuard(token), changes),
    onSuccess: async (_answer, changes) => {
      queryClient.setQueriesData<{ data: UserProfileDTO }>(everyEntryOf("getUserProfileReq"), (old) =>
        old ? { ...old, data: { ...old.data, ...changes } } : old,
      );
      await queryClient.invalidateQueries(everyEntryOf("getUserProfileReq"));
    },
    onError: (error) => logger.error("Failed to update user profile", error),
  });
}

export function useUpdateUserPreferencesMutation() {
  const { token } = useUserToken();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (updates: Partial<UserPreferencesDTO>) => updateUserPreferencesReq(validTokenGuard(token), updates),
    onSuccess: async (_answer, updates) => {
      logger.log("Successfully updated user preferences", updates);
      queryClient.setQueriesData<StoredUserPreferencesDTO>(everyEntryOf("getUserPreferencesReq"), (old) =>
        old ? { ...old, ...updates } : old,
      );
      await queryClient.invalidateQueries(everyEntryOf("getUserPreferencesReq"));
    },
    onError: (error) => logger.error("Failed to update user preferences", error),
  });
}

const PRODUCT_NAME = "Sonvera";

/** Two capital letters: from the full name, else the e-mail, else the product's name. */
export function initialsFor(fullName: string | undefined, email: string | undefined): string {
  const source = fullName || email || PRODUCT_NAME;
  return source.slice(0, 2).toUpperCase();
}

export function fullNameOf(profile: UserProfileDTO | undefined): string | undefined {
  const name = `${profile?.first_name ?? ""} ${profile?.last_name ?? ""}`.trim();
  return name === "" ? undefined : name;
}

export function useNameAndEmail() {
  const email = useUserStore((state) => state.user?.email);
  const { data } = useUserProfileQuery();
  const profile = data?.data;
  const fullName = fullNameOf(profile);
  return {
    email,
    fullName,
    firstName: profile?.first_name,
    lastName: profile?.last_name,
    letters: initialsFor(fullName, email),
  };
}

/** What the closing survey asks: why the user leaves and what they liked. */
export interface ClosingSurveyValues {
  cancelReason: string;
  likedFeatures: string;
}

export type DeleteAccountValues = ClosingSurveyValues;

/**
 * Sends the closing survey in the background, before a cancellation or the
 * deletion of the account; its outcome never stops what follows. Gives the
 * token, or fails with "User not logged in" before anything is sent.
 */
export function sendClosingSurvey({ cancelReason, likedFeatures }: ClosingSurveyValues): string {
  const user = useUserStore.getState().user;
  const token = user?.token;
  const email = user?.email;
  if (!token || !email) throw new Error("User not logged in");
  postCancelSurveyReq(token, {
    email,
    is_user_deleted: false,
    user_cancel_reason: cancelReason,
    user_liked_features: likedFeatures,
  }).catch((error: unknown) => logger.warn("Cancel survey failed", error));
  return token;
}

export async function deleteAccount(values: DeleteAccountValues): Promise<void> {
  await deleteAccountReq(sendClosingSurvey(values));
}
