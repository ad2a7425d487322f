// 1. Font faces and the style sheet.
import "@/styles/globals.css";
import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { startErrorReporting } from "@/providers/error-reporting";
import { insertSessionRecordingTag } from "@/providers/session-recording";
import { applyPopupSize } from "@/components/web-extension/popup-size";
import { CHROME_EXTENSION, CLARITY_PROJECT_ID, COMMIT_HASH } from "@/lib/env";
import { queryClient, runVersionCheck } from "@/lib/query-client";
import { createAppRouter } from "@/router";
import { initAnalytics, trackLogAppOpened } from "@/services/analytics-service";
import { restoreAudioPrefs } from "@/stores/audio-store";
import { restoreUserStore } from "@/stores/user-store";

// The start-up steps run in this order, once, when the page loads.

// 2. Analytics.
void initAnalytics();

// 3. The one query cache (created on import) and the version check against local storage.
runVersionCheck(queryClient, COMMIT_HASH);

// 4. Persisted stores restore their state; feature flags take their build values on import.
restoreUserStore();
restoreAudioPrefs();

// 5. Error reporting (fetched on demand).
void startErrorReporting();

// 6. Session-recording tag (not in extension builds).
if (!CHROME_EXTENSION) insertSessionRecordingTag(CLARITY_PROJECT_ID);

// 7. The router.
const router = createAppRouter();

// 8. The mount point (sized as a toolbar popup in extension builds).
const rootElement = document.getElementById("app");
if (!rootElement) throw new Error("Root element not found");
if (CHROME_EXTENSION) applyPopupSize();

// 9. The app_opened event.
trackLogAppOpened();

// 10. Mount: toast area and providers live in the root route.
createRoot(rootElement).render(
  <StrictMode>
    <RouterProvider router={router} />
  </StrictMode>,
);
