import { Navigate, Outlet } from "@tanstack/react-router";
import { NavBar } from "@/components/nav-bar/nav-bar";
import { PlayBar } from "@/components/play-bar/play-bar";
import { useCurrentItemFollowsLibrary } from "@/hooks/current-item-follows-library";
import { useHostDownloadToasts } from "@/hooks/use-host-download-toasts";
import { useUserSummaryQuery } from "@/services/subscription-service";
import { isUserLoggedIn, useUserStore } from "@/stores/user-store";

/** The signed-in frame: navigation on the left, the view in the middle, the play bar below. */
export function Dashboard() {
  useHostDownloadToasts();
  // Subscribing re-renders the frame when the user signs out from inside it.
  useUserStore((state) => state.user);
  if (!isUserLoggedIn()) return <Navigate to="/login" />;
  return <SignedInFrame />;
}

function SignedInFrame() {
  // Watched on every signed-in view: the subscription state is known
  // everywhere, and a refused token (401) on this read signs the user out.
  useUserSummaryQuery();
  useCurrentItemFollowsLibrary();
  return (
    <div className="grid h-screen w-screen grid-cols-[auto_minmax(0,1fr)] grid-rows-[minmax(0,1fr)_auto] overflow-hidden">
      <NavBar />
      <main className="min-w-0 overflow-y-auto">
        <Outlet />
      </main>
      <PlayBar className="col-span-2" />
    </div>
  );
}
