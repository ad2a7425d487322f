import { useAtom } from "jotai";
import { ChevronLeft } from "lucide-react";
import type { ReactNode } from "react";
import { LoginPicture } from "@/components/login/login-pictures";
import { UserAvatar } from "@/components/misc/user-avatar";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { AddFileTab } from "@/components/web-extension/add-file-tab";
import { AddUrlTab } from "@/components/web-extension/add-url-tab";
import { ExtensionSettings } from "@/components/web-extension/extension-settings";
import { ExtensionTip } from "@/components/web-extension/extension-tip";
import { LoginWebExtension } from "@/components/web-extension/login-web-extension";
import { extensionTabNavAtom, popupPageAtom, type ExtensionTab } from "@/components/web-extension/popup-state";
import { RecentConversionBox } from "@/components/web-extension/recent-conversion-box";
import { SHOW_RECENT_CONVERSION } from "@/lib/env";
import { cn } from "@/lib/utils";
import { useUserToken } from "@/stores/user-store";

function BarButton({
  label,
  onClick,
  className,
  children,
}: {
  label: string;
  onClick: () => void;
  className: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className={cn("flex size-8 shrink-0 items-center justify-center rounded-full animate-in fade-in", className)}
    >
      {children}
    </button>
  );
}

function PopupBar() {
  const [page, setPage] = useAtom(popupPageAtom);
  const home = page === "home";
  return (
    <header className="flex h-16 shrink-0 items-center gap-2 px-4">
      {!home && (
        <BarButton label="Back" onClick={() => setPage("home")} className="hover:bg-muted slide-in-from-left-2">
          <ChevronLeft className="size-5" />
        </BarButton>
      )}
      <LoginPicture
        name="logoLong"
        alt="Sonvera logo"
        className={cn(
          "h-[50px] w-[200px] object-contain object-left transition-all duration-300",
          !home && "mx-auto object-center",
        )}
      />
      {home ? (
        <BarButton label="Settings" onClick={() => setPage("settings")} className="ml-auto slide-in-from-right-2">
          <UserAvatar className="size-8" />
        </BarButton>
      ) : (
        // Keeps the logo centred against the back button.
        <span className="size-8 shrink-0" aria-hidden="true" />
      )}
    </header>
  );
}

function TabBody({ children }: { children: ReactNode }) {
  return (
    <div className="flex flex-col gap-4">
      {children}
      {SHOW_RECENT_CONVERSION && <RecentConversionBox />}
      <ExtensionTip />
    </div>
  );
}

const TAB_CLASS =
  "flex-1 rounded-none border-b-[1.5px] border-transparent bg-transparent py-2 shadow-none data-[state=active]:border-primary data-[state=active]:bg-transparent data-[state=active]:shadow-none";

function PopupTabs() {
  const [tab, setTab] = useAtom(extensionTabNavAtom);
  return (
    <Tabs value={tab} onValueChange={(value) => setTab(value as ExtensionTab)} className="flex flex-col">
      <TabsList className="h-auto w-full rounded-none bg-transparent p-0">
        <TabsTrigger value="addUrl" className={TAB_CLASS}>
          Add URL
        </TabsTrigger>
        <TabsTrigger value="addFile" className={TAB_CLASS}>
          Add file
        </TabsTrigger>
      </TabsList>
      <TabsContent value="addUrl" className="mt-4">
        <TabBody>
          <AddUrlTab />
        </TabBody>
      </TabsContent>
      <TabsContent value="addFile" className="mt-4">
        <TabBody>
          <AddFileTab />
        </TabBody>
      </TabsContent>
    </Tabs>
  );
}

function PopupApp() {
  const [page] = useAtom(popupPageAtom);
  return (
    <div className="flex h-full w-full flex-col overflow-hidden">
      <PopupBar />
      <main className="min-h-0 flex-1 overflow-y-auto px-4 pb-4">
        <div key={page} className="animate-in fade-in slide-in-from-right-4 duration-300">
          {page === "settings" ? <ExtensionSettings /> : <PopupTabs />}
        </div>
      </main>
    </div>
  );
}

/** The extension popup: the compact sign-in, or the popup itself once signed in. */
export function WebExtensionRoot() {
  const { token } = useUserToken();
  return token ? <PopupApp /> : <LoginWebExtension />;
}
