import { Navigate, Outlet } from "@tanstack/react-router";
import { NavBar } from "@/components/nav-bar/nav-bar";
import { PlayBar } from "@/components/play-bar/play-bar";
import { useHostDownloadToasts } from "@/hooks/use-host-download-toasts";
import { isUserLoggedIn, useUserStore } from "@/stores/user-store";

/** The signed-in frame: navigation on the left, the view in the middle, the play bar below. */
export function Dashboard() {
  useHostDownloadToasts();
  // Subscribing re-renders the frame when the user signs out from inside it.
  useUserStore((state) => state.user);
  if (!isUserLoggedIn()) return <Navigate to="/login" />;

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
