import { Link } from "@tanstack/react-router";
import { useEffect, useState, type ComponentType } from "react";
import { Button } from "@/components/ui/button";
import { Icons, type IconProps } from "@/components/ui/icons";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { NavUploadButton } from "@/components/upload/nav-upload-button";
import { UploadDropzone } from "@/components/upload/upload-dropzone";
import { useMediaQuery } from "@/hooks/use-media-query";
import logoLong from "@/assets/imgs/sonveraLogoLong.png";
import logoSmall from "@/assets/imgs/sonveraLogoSmall.svg";
import { cn } from "@/lib/utils";
import { useFeatureFlag } from "@/stores/feature-flag-store";
import { useUserToken } from "@/stores/user-store";

const COLLAPSE_QUERY = "(max-width: 1024px)";

interface NavLinkSpec {
  label: string;
  to: "/home" | "/" | "/notes";
  icon: ComponentType<IconProps>;
}

function NavLink({ link, collapsed }: { link: NavLinkSpec; collapsed: boolean }) {
  const Icon = link.icon;
  const row = (
    <Link
      to={link.to}
      aria-label={collapsed ? link.label : undefined}
      className={cn(
        "flex h-12 items-center gap-3 rounded-lg px-3 transition-colors hover:bg-accent",
        collapsed && "justify-center px-0",
      )}
      activeOptions={{ exact: link.to === "/" }}
      activeProps={{ className: "bg-accent" }}
    >
      <Icon width={18} height={18} className="shrink-0" />
      {!collapsed && <span className="truncate text-base font-bold text-[#4A5578]">{link.label}</span>}
    </Link>
  );
  if (!collapsed) return row;
  return (
    <Tooltip>
      <TooltipTrigger asChild>{row}</TooltipTrigger>
      <TooltipContent side="right">{link.label}</TooltipContent>
    </Tooltip>
  );
}

function RecentlyPlayed() {
  return (
    <section className="mt-6 flex min-h-0 flex-col">
      <h2 className="px-3 text-sm font-semibold text-muted-foreground">Recently Played</h2>
      <ul className="mt-2 min-h-0 overflow-y-auto">
        {[0, 1, 2].map((i) => (
          <li key={i} className="flex items-center gap-3 px-3 py-2 text-sm">
            <span className="size-8 shrink-0 rounded-md bg-linear-to-r from-[#06b6d4] to-[#3b82f6]" />
            <span className="truncate">YOLO v3 model video class...</span>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The left-hand navigation of the signed-in frame. */
export function NavBar({ className }: { className?: string }) {
  const { isAuthorized } = useUserToken();
  const narrowWindow = useMediaQuery(COLLAPSE_QUERY);
  const [collapsed, setCollapsed] = useState(narrowWindow);
  const [showFilesTab] = useFeatureFlag("SHOW_FILES_TAB");
  const [showRecentlyPlayed] = useFeatureFlag("SHOW_RECENTLY_PLAYED");

  // Crossing the width threshold wins over the user's own choice.
  useEffect(() => {
    setCollapsed(narrowWindow);
  }, [narrowWindow]);

  if (!isAuthorized) return null;

  const links: NavLinkSpec[] = [
    { label: "Homepage", to: "/home", icon: Icons.home },
    ...(showFilesTab ? [{ label: "Files", to: "/" as const, icon: Icons.files }] : []),
    { label: "Notes", to: "/notes", icon: Icons.notes },
  ];

  return (
    <nav
      aria-label="Main"
      data-collapsed={collapsed}
      className={cn(
        "relative flex h-full flex-col border-r bg-background px-3 py-6 transition-[width] duration-500",
        collapsed ? "w-16 items-stretch sm:w-24" : "w-72",
        className,
      )}
    >
      <Link to="/" className={cn("flex shrink-0", collapsed ? "justify-center" : "px-3")}>
        {collapsed ? (
          <img src={logoSmall} alt="Sonvera logo" className="w-12" />
        ) : (
          <img src={logoLong} alt="Sonvera logo" className="w-56" />
        )}
      </Link>

      <Button
        variant={collapsed ? "ghost" : "outline"}
        size="icon"
        aria-label={collapsed ? "Expand navigation" : "Collapse navigation"}
        aria-expanded={!collapsed}
        onClick={() => setCollapsed((c) => !c)}
        className={cn(
          "h-11",
          collapsed ? "mt-4 w-full" : "absolute -right-5 top-6 z-10 w-11 rounded-full bg-background shadow-sm",
        )}
      >
        <Icons.chevronLeft className={cn("size-5 transition-transform duration-500", collapsed && "rotate-180")} />
      </Button>

      {collapsed && <div role="separator" className="mx-auto my-3 h-px w-8 bg-border" />}

      <div className={cn("flex flex-col gap-1", !collapsed && "mt-8")}>
        {links.map((link) => (
          <NavLink key={link.label} link={link} collapsed={collapsed} />
        ))}
      </div>

      {!collapsed && showRecentlyPlayed && <RecentlyPlayed />}

      <div className="mt-auto flex justify-center pt-4" data-slot="nav-upload">
        {collapsed ? <NavUploadButton /> : <UploadDropzone showInProgressToast location="nav_side_bar_dropzone" />}
      </div>
    </nav>
  );
}
