import { BackButtonRow } from "@/components/misc/back-button-row";
import { ErrorComponent } from "@/components/misc/error-component";
import { LoadingComponent } from "@/components/misc/loading-component";
import { UserAvatar } from "@/components/misc/user-avatar";
import { ProfileForm } from "@/components/profile/profile-form";
import { ApiException } from "@/lib/exceptions";
import { useNameAndEmail, useUserProfileQuery } from "@/services/user-service";

export function ProfilePage() {
  const profile = useUserProfileQuery();
  const { fullName, email } = useNameAndEmail();

  if (profile.isPending) return <LoadingComponent />;
  if (profile.isError) {
    return <ErrorComponent header={ApiException.getErrorMessage(profile.error, "Error fetching profile")} />;
  }

  return (
    <main aria-label="Profile" className="relative flex h-full min-h-0 flex-col overflow-y-auto px-6 pb-6">
      <div aria-hidden="true" className="pointer-events-none absolute inset-x-0 top-0 h-36">
        <div className="h-full bg-gradient-to-r from-[#98e5f0] via-[#d957d3] to-[#c186e3]" />
        <div className="absolute inset-0 bg-gradient-to-b from-transparent to-background" />
      </div>
      <BackButtonRow className="relative" />
      <div className="relative mx-auto flex w-full max-w-[672px] flex-col items-center gap-8 pt-10">
        <div className="flex w-full items-center gap-4">
          <UserAvatar className="size-14 md:size-20" lettersClassName="text-lg md:text-2xl" />
          <div className="min-w-0">
            <p className="text-sm text-secondary-foreground">Profile</p>
            <h1 className="truncate text-lg font-extrabold md:text-2xl lg:text-4xl">
              {fullName ?? email ?? "Listener"}
            </h1>
          </div>
        </div>
        <ProfileForm profile={profile.data.data} />
      </div>
    </main>
  );
}
