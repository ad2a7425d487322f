import { Link } from "@tanstack/react-router";
import { useAtomValue, useSetAtom } from "jotai";
import { Play } from "lucide-react";
import { Fragment } from "react";
import { Button } from "@/components/ui/button";
import { Icons } from "@/components/ui/icons";
import { ScrollArea } from "@/components/ui/scroll-area";
import { Separator } from "@/components/ui/separator";
import { historyLabel } from "@/components/web-extension/popup-rules";
import { popupPageAtom } from "@/components/web-extension/popup-state";
import { useLogoutAndClearCache } from "@/hooks/login-logout-hook";
import { sessionConversionHistoryAtom } from "@/services/file-upload-service";
import { useNameAndEmail } from "@/services/user-service";

function ConversionHistory() {
  const history = useAtomValue(sessionConversionHistoryAtom);
  if (history.length === 0) {
    return <p className="p-4 text-center text-sm text-muted-foreground">No history yet</p>;
  }
  return (
    <ScrollArea className="max-h-80">
      <ul className="flex flex-col p-2">
        {history.map((conversion, index) => {
          const label = historyLabel(conversion.conversionURLOriginal);
          return (
            // The history keeps duplicates, so the position tells entries apart.
            <Fragment key={index}>
              {index > 0 && <Separator role="none" className="my-1" />}
              <li>
                <Link
                  to="/readalong/$audioId/$chapterId"
                  params={{ audioId: conversion.id, chapterId: "" }}
                  className="flex items-center gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-black/5"
                >
                  <Icons.link width={16} height={16} className="shrink-0" />
                  <span className="min-w-0 flex-1 truncate">{label}</span>
                  <span className="flex size-5 shrink-0 items-center justify-center rounded-full bg-gray-300 text-white">
                    <Play className="size-2.5 fill-current" aria-hidden="true" />
                  </span>
                </Link>
              </li>
            </Fragment>
          );
        })}
      </ul>
    </ScrollArea>
  );
}

export function ExtensionSettings() {
  const { firstName, email } = useNameAndEmail();
  const logoutAndClearCache = useLogoutAndClearCache();
  const setPage = useSetAtom(popupPageAtom);
  // The next sign-in starts at the tabs.
  const logout = () => {
    setPage("home");
    logoutAndClearCache();
  };
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-3">
        <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-muted">
          <Icons.person width={18} height={18} />
        </span>
        <span className="min-w-0 flex-1 truncate font-medium">{firstName || email}</span>
        <Button
          variant="ghost"
          size="icon"
          aria-label="Sign out"
          title="Sign out"
          onClick={logout}
          className="rounded-full text-destructive hover:text-destructive"
        >
          <Icons.logout width={18} height={18} />
        </Button>
      </div>
      <Separator />
      <section aria-labelledby="extension-history" className="flex flex-col gap-2">
        <h2 id="extension-history" className="text-sm font-semibold">
          History
        </h2>
        <div className="rounded-xl bg-[#F6F6F6]">
          <ConversionHistory />
        </div>
      </section>
    </div>
  );
}
