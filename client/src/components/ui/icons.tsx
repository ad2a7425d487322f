import * as React from "react";

// The client's own outline icon set, drawn on a 24 × 24 grid and tinted with the
// current text colour. Stock glyphs come from lucide-react instead.

export type IconProps = React.SVGProps<SVGSVGElement>;

function outline(name: string, body: React.ReactNode, filled = false) {
  const Icon = ({ width = 24, height = 24, ...props }: IconProps) => (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 24 24"
      width={width}
      height={height}
      fill={filled ? "currentColor" : "none"}
      stroke={filled ? "none" : "currentColor"}
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...props}
    >
      {body}
    </svg>
  );
  Icon.displayName = `Icons.${name}`;
  return Icon;
}

const appleShape =
  "M16.4 12.6c0-2 1.6-2.9 1.7-3-1-1.4-2.4-1.6-2.9-1.6-1.2-.1-2.4.7-3 .7-.6 0-1.6-.7-2.6-.7-1.3 0-3.1 1.3-3.1 4.1 0 1.7.6 3.4 1.4 4.6.7 1 1.4 1.9 2.4 1.9.9 0 1.3-.6 2.5-.6s1.5.6 2.5.6 1.7-1 2.3-1.8c.5-.7.9-1.5 1-1.9-.1 0-2.2-.8-2.2-2.3zM14.6 6.4c.5-.6.9-1.5.8-2.4-.8 0-1.7.5-2.3 1.1-.5.5-.9 1.4-.8 2.3.9.1 1.8-.4 2.3-1z";

export const Icons = {
  add: outline("add", <path d="M12 5v14M5 12h14" />),
  addNote: outline(
    "addNote",
    <>
      <path d="M13 21H7a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2v7" />
      <path d="M9 7h6M9 11h4M18 15v6M15 18h6" />
    </>,
  ),
  android: outline(
    "android",
    <>
      <path d="M7 10h10v7a1 1 0 0 1-1 1H8a1 1 0 0 1-1-1z" />
      <path d="M7 9a5 5 0 0 1 10 0zM8.5 4.5l1 1.5M15.5 4.5l-1 1.5M4.5 11v4M19.5 11v4M10 18v3M14 18v3" />
    </>,
  ),
  appleFilled: outline("appleFilled", <path d={appleShape} />, true),
  appleLogo: outline("appleLogo", <path d={appleShape} />),
  chapters: outline(
    "chapters",
    <>
      <path d="M9 6h11M9 12h11M9 18h11" />
      <circle cx="4.5" cy="6" r="1" />
      <circle cx="4.5" cy="12" r="1" />
      <circle cx="4.5" cy="18" r="1" />
    </>,
  ),
  chevronDown: outline("chevronDown", <path d="M6 9l6 6 6-6" />),
  chevronLeft: outline("chevronLeft", <path d="M15 6l-6 6 6 6" />),
  circleCheck: outline(
    "circleCheck",
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M8 12.5l2.7 2.7L16 9.5" />
    </>,
  ),
  closeNav: outline(
    "closeNav",
    <>
      <rect x="3" y="3" width="18" height="18" rx="2" />
      <path d="M9 3v18M16 9l-3 3 3 3" />
    </>,
  ),
  delete: outline("delete", <path d="M4 7h16M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12M9 7V4h6v3" />),
  download: outline("download", <path d="M12 4v11M7 10l5 5 5-5M5 20h14" />),
  email: outline(
    "email",
    <>
      <rect x="3" y="5" width="18" height="14" rx="2" />
      <path d="M3.5 7l8.5 6 8.5-6" />
    </>,
  ),
  error: outline(
    "error",
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 7.5v5.5M12 16.5h.01" />
    </>,
  ),
  file: outline("file", <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zM14 3v5h5" />),
  files: outline(
    "files",
    <path d="M15 3H9a2 2 0 0 0-2 2v11a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V7zM15 3v4h4M7 7H6a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h7a2 2 0 0 0 2-2v-1" />,
  ),
  home: outline("home", <path d="M3 11l9-7 9 7M5 9.5V20h5v-6h4v6h5V9.5" />),
  lightBulb: outline(
    "lightBulb",
    <path d="M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.4 1 1.1 1 1.8v.3h5v-.3c0-.7.4-1.4 1-1.8A6 6 0 0 0 12 3z" />,
  ),
  link: outline(
    "link",
    <path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1" />,
  ),
  lock: outline(
    "lock",
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V7a4 4 0 0 1 8 0v4M12 15v2" />
    </>,
  ),
  logout: outline("logout", <path d="M9 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h3M16 16l4-4-4-4M20 12H9" />),
  newLogoBig: outline(
    "newLogoBig",
    <>
      <rect x="2" y="2" width="20" height="20" rx="6" />
      <path d="M6.5 10.5v3M9.25 8v8M12 5.5v13M14.75 8.5v7M17.5 10v4" />
    </>,
  ),
  next: outline("next", <path d="M6 5l10 7-10 7zM18 5v14" />),
  notes: outline(
    "notes",
    <>
      <rect x="5" y="3" width="14" height="18" rx="2" />
      <path d="M9 7.5h6M9 11.5h6M9 15.5h3.5" />
    </>,
  ),
  notification: outline("notification", <path d="M6 16v-5a6 6 0 0 1 12 0v5l2 2H4zM10 20.5a2 2 0 0 0 4 0" />),
  page: outline(
    "page",
    <>
      <rect x="5" y="3" width="14" height="18" rx="2" />
      <path d="M8.5 7h7M8.5 10.5h7M8.5 14h7M8.5 17.5h4" />
    </>,
  ),
  password: outline(
    "password",
    <>
      <circle cx="8" cy="12" r="3.5" />
      <path d="M11.5 12H21M18 12v3M21 12v2" />
    </>,
  ),
  pause: outline(
    "pause",
    <>
      <rect x="6" y="5" width="4" height="14" rx="1" />
      <rect x="14" y="5" width="4" height="14" rx="1" />
    </>,
  ),
  pencil: outline("pencil", <path d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4" />),
  person: outline(
    "person",
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4 20.5a8 8 0 0 1 16 0" />
    </>,
  ),
  plan: outline("plan", <path d="M12 3l9 5-9 5-9-5zM3 12.5l9 5 9-5M3 16.5l9 5 9-5" />),
  play: outline("play", <path d="M7 4.5l12.5 7.5L7 19.5z" />),
  playbackSpeed: outline(
    "playbackSpeed",
    <>
      <path d="M4 17a8 8 0 1 1 16 0" />
      <path d="M12 17l4-5M4 17h2M18 17h2M12 9V8" />
    </>,
  ),
  prev: outline("prev", <path d="M18 5L8 12l10 7zM6 5v14" />),
  profile: outline(
    "profile",
    <>
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="10" r="3" />
      <path d="M6.6 18.3a6.5 6.5 0 0 1 10.8 0" />
    </>,
  ),
  refer: outline(
    "refer",
    <>
      <rect x="4" y="9" width="16" height="4" rx="1" />
      <path d="M5.5 13v7h13v-7M12 9v11M12 9c-2 0-4-1-4-3a2 2 0 0 1 4 0 2 2 0 0 1 4 0c0 2-2 3-4 3" />
    </>,
  ),
  remove: outline(
    "remove",
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M8 12h8" />
    </>,
  ),
  rename: outline("rename", <path d="M4 7V5h10v2M9 5v14M7 19h4M17 8v11M15 8h4M15 19h4" />),
  repeat: outline("repeat", <path d="M17 2l3 3-3 3M4 11V9a4 4 0 0 1 4-4h12M7 22l-3-3 3-3M20 13v2a4 4 0 0 1-4 4H4" />),
  settings: outline(
    "settings",
    <>
      <path d="M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0" />
      <circle cx="16" cy="6" r="2" />
      <circle cx="10" cy="12" r="2" />
      <circle cx="18" cy="18" r="2" />
    </>,
  ),
  share: outline("share", <path d="M12 3v12M8 7l4-4 4 4M5 12v7a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2v-7" />),
  share2: outline(
    "share2",
    <>
      <circle cx="18" cy="5" r="2.5" />
      <circle cx="6" cy="12" r="2.5" />
      <circle cx="18" cy="19" r="2.5" />
      <path d="M8.2 10.8l7.6-4.5M8.2 13.2l7.6 4.5" />
    </>,
  ),
  shuffle: outline("shuffle", <path d="M16 3h5v5M4 20L21 3M21 16v5h-5M15 15l6 6M4 4l5 5" />),
  stickyNote: outline("stickyNote", <path d="M4 4h16v10l-6 6H4zM14 20v-6h6" />),
  upload: outline("upload", <path d="M12 16V5M7 10l5-5 5 5M5 20h14" />),
  volume: outline("volume", <path d="M4 9h4l5-4v14l-5-4H4zM16 9a4 4 0 0 1 0 6M18.5 6.5a8 8 0 0 1 0 11" />),
  warning: outline("warning", <path d="M12 3.5L2.5 20h19zM12 10v4.5M12 17h.01" />),
  windowsLogo: outline(
    "windowsLogo",
    <path d="M3 5.6l7.5-1.1v7H3zM11.7 4.3L21 3v8.5h-9.3zM3 12.6h7.5v7L3 18.5zM11.7 12.6H21V21l-9.3-1.3z" />,
    true,
  ),
} as const;

export type IconName = keyof typeof Icons;
