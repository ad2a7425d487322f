import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { logger } from "@/lib/logger";
import {
  getUserPreferencesReq,
  getUserProfileReq,
  patchUserProfileReq,
  updateUserPreferencesReq,
  type UserPreferencesDTO,
  type UserProfileDTO,
} from "@/services/api-service";
import { useUserStore, useUserToken, validTokenGuard } from "@/stores/user-store";

export const USER_DATA_STALE_MS = 3600000;

export const userProfileQueryKey = (token: string | undefined) => ["getUserProfileReq", token] as const;
export const userPreferencesQueryKey = (token: string | undefined) => ["getUserPreferencesReq", token] as const;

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
      queryClient.setQueriesData<{ data: UserProfileDTO }>({ queryKey: ["getUserProfileReq"] }, (old) =>
        old ? { ...old, data: { ...old.data, ...changes } } : old,
      );
      await queryClient.invalidateQueries({ queryKey: ["getUserProfileReq"] });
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
      queryClient.setQueriesData<UserPreferencesDTO>({ queryKey: ["getUserPreferencesReq"] }, (old) =>
        old ? { ...old, ...updates } : old,
      );
      await queryClient.invalidateQueries({ queryKey: ["getUserPreferencesReq"] });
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
