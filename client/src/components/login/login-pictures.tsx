import dashboardSample from "@/assets/imgs/dashboard-sample.png";
import logoLong from "@/assets/imgs/sonveraLogoLong.png";
import logoSmall from "@/assets/imgs/sonveraLogoSmall.svg";
import waves from "@/assets/imgs/waves.png";

const pictures = { logoSmall, logoLong, waves, dashboardSample } as const;

export type LoginPictureName = keyof typeof pictures;

export function LoginPicture({ name, alt, className }: { name: LoginPictureName; alt: string; className?: string }) {
  return <img src={pictures[name]} alt={alt} className={className} />;
}
