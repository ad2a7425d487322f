import { QueryClientProvider } from "@tanstack/react-query";
import { lazy, Suspense, type ReactNode } from "react";
import { AudioLoadProvider } from "@/providers/audio-load-provider";
import { ThemeProvider } from "@/providers/theme-provider";
import { UsersnapProvider } from "@/providers/usersnap-provider";
import { TooltipProvider } from "@/components/ui/tooltip";
import { queryClient } from "@/lib/query-client";
import { useFeatureFlag } from "@/stores/feature-flag-store";

// Developer panels are loaded only when their flag is switched on.
const QueryDevtools = lazy(() =>
  import("@tanstack/react-query-devtools").then((m) => ({ default: m.ReactQueryDevtools })),
);
const RouterDevtools = lazy(() =>
  import("@tanstack/react-router-devtools").then((m) => ({ default: m.TanStackRouterDevtools })),
);

function DeveloperPanels() {
  const [queryDevtools] = useFeatureFlag("QUERY_DEVTOOLS");
  const [routerDevtools] = useFeatureFlag("ROUTER_DEVTOOLS");
  return (
    <Suspense fallback={null}>
      {queryDevtools && <QueryDevtools initialIsOpen={false} buttonPosition="bottom-left" />}
      {routerDevtools && <RouterDevtools />}
    </Suspense>
  );
}

/** Client-wide providers around the routed view, outermost first. */
export function Providers({ children }: { children: ReactNode }) {
  return (
    <UsersnapProvider>
      <QueryClientProvider client={queryClient}>
        <AudioLoadProvider>
          <ThemeProvider>
            <TooltipProvider>
              {children}
              <DeveloperPanels />
            </TooltipProvider>
          </ThemeProvider>
        </AudioLoadProvider>
      </QueryClientProvider>
    </UsersnapProvider>
  );
}
