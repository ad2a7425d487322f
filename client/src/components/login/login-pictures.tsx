import { Icons } from "@/components/ui/icons";
import { cn } from "@/lib/utils";

// The sign-in pictures live with the other drawn assets; they are picked up by
// name so the page still renders (with labelled slots) where one is missing.
const pictureUrls = import.meta.glob<string>("/src/assets/imgs/*.{svg,png,webp,jpg}", {
  eager: true,
  query: "?url",
  import: "default",
});

const patterns = {
  logoSmall: /logo[-_]?small/i,
  logoLong: /logo[-_]?(long|big|large)/i,
  waves: /wave/i,
  dashboardSample: /dashboard/i,
} as const;

export type LoginPictureName = keyof typeof patterns;

function pictureUrl(name: LoginPictureName): string | undefined {
  const path = Object.keys(pictureUrls)
    .sort()
    .find((file) => patterns[name].test(file.slice(file.lastIndexOf("/") + 1)));
  return path ? pictureUrls[path] : undefined;
}

export function LoginPicture({ name, alt, className }: { name: LoginPictureName; alt: string; className?: string }) {
  const url = pictureUrl(name);
  if (url) return <img src={url} alt={alt} className={className} />;
  if (alt === "") return <span aria-hidden="true" className={cn("bg-muted", className)} />;
  return (
    <span role="img" aria-label={alt} className={cn("inline-flex items-center text-primary", className)}>
      {name.startsWith("logo") ? <Icons.newLogoBig width="100%" height="100%" /> : null}
    </span>
  );
}
