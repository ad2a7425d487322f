import { HelpButton } from "@/components/misc/help-button";
import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { useFeatureFlag } from "@/stores/feature-flag-store";
import { ProfileMenu } from "./profile-menu";
import { SearchCommandInput } from "./search-command-input";
import { UploadDropdown } from "./upload-dropdown";

/** Top bar of the home and notes views. */
export function AppBar({ search, setSearch }: { search: string; setSearch: (value: string) => void }) {
  const [showNotifications] = useFeatureFlag("SHOW_NOTIFICATIONS");
  return (
    <header className="flex items-center gap-2 py-3">
      <div className="min-w-0 flex-1">
        <SearchCommandInput value={search} onChange={setSearch} />
      </div>
      <UploadDropdown />
      <HelpButton />
      {showNotifications && (
        <Button variant="ghost" size="icon" className="relative rounded-full" aria-label="Notifications">
          <Icons.notification className="size-6" />
          <span className="absolute top-1 right-1 flex size-4 items-center justify-center rounded-full bg-destructive text-[0.625rem] text-white">
            3
          </span>
        </Button>
      )}
      <ProfileMenu />
    </header>
  );
}
