import { Outlet } from "@tanstack/react-router";

// Placeholder frame until the signed-in layout is built.
export function Dashboard() {
  return (
    <main className="h-full w-full">
      <Outlet />
    </main>
  );
}
