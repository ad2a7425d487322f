import { useNavigate } from "@tanstack/react-router";
import { useRef } from "react";
import { TooltipButton } from "@/components/audio/tooltip-button";
import { DialogDropdown, DialogItem } from "@/components/dialogs/dialog-dropdown";
import { FeatureFlagsDialog } from "@/components/misc/feature-flags-dialog";
import { UserAvatar } from "@/components/misc/user-avatar";
import { DropdownMenuItem, DropdownMenuSeparator, DropdownMenuShortcut } from "@/components/ui/dropdown-menu";
import { useLogoutAndClearCache } from "@/hooks/login-logout-hook";
import { useNameAndEmail } from "@/services/user-service";
import { useFeatureFlag } from "@/stores/feature-flag-store";
import { useUserStore } from "@/stores/user-store";
import { ReferAFriendDialog } from "./refer-a-friend-dialog";

// The hints are labels only; no key is bound to them.
export function ProfileMenu() {
  const navigate = useNavigate();
  const logout = useLogoutAndClearCache();
  const email = useUserStore((s) => s.user?.email);
  const [showPlan] = useFeatureFlag("SHOW_PLAN");
  const [showRefer] = useFeatureFlag("SHOW_REFER_A_FRIEND");
  const [showFlags] = useFeatureFlag("FEATURE_FLAG_DEVTOOLS");
  const trigger = useRef<HTMLElement | null>(null);
  // The button shows the avatar's initials; its name holds them too.
  const { letters } = useNameAndEmail();

  return (
    <DialogDropdown
      triggerRef={trigger}
      contentProps={{ align: "end", className: "w-64" }}
      trigger={
        <TooltipButton
          toolTipContent="Profile"
          aria-label={`Profile ${letters}`.trim()}
          variant="ghost"
          size="icon"
          className="rounded-full"
        >
          <UserAvatar />
        </TooltipButton>
      }
    >
      <div className="flex items-center gap-2 px-2 py-1.5">
        <UserAvatar />
        <div className="min-w-0">
          <p className="font-bold">Listener</p>
          <p className="truncate text-xs text-secondary-foreground">{email}</p>
        </div>
      </div>
      <DropdownMenuSeparator />
      <DropdownMenuItem onSelect={() => void navigate({ to: "/profile" })}>
        Profile<DropdownMenuShortcut>⌘K</DropdownMenuShortcut>
      </DropdownMenuItem>
      {showPlan && (
        <DropdownMenuItem onSelect={() => void navigate({ to: "/plan" })}>
          Plan<DropdownMenuShortcut>⌘P</DropdownMenuShortcut>
        </DropdownMenuItem>
      )}
      <DropdownMenuItem onSelect={() => void navigate({ to: "/settings" })}>
        Settings<DropdownMenuShortcut>⌘S</DropdownMenuShortcut>
      </DropdownMenuItem>
      {showRefer && (
        <>
          <DropdownMenuSeparator />
          <DialogItem
            triggerChildren={
              <>
                Refer a friend - $10<DropdownMenuShortcut>⌘F</DropdownMenuShortcut>
              </>
            }
            contentProps={{ className: "max-w-sm" }}
          >
            <ReferAFriendDialog />
          </DialogItem>
          <DropdownMenuSeparator />
        </>
      )}
      <DropdownMenuItem
        onSelect={() => {
          logout();
          void navigate({ to: "/login" });
        }}
      >
        Log out<DropdownMenuShortcut>⌥⇧Q</DropdownMenuShortcut>
      </DropdownMenuItem>
      {showFlags && (
        <DialogItem bare triggerChildren={<>🚩 Feature Flags</>}>
          <FeatureFlagsDialog />
        </DialogItem>
      )}
    </DialogDropdown>
  );
}
