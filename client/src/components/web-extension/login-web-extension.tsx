import { LoginForm } from "@/components/login/login-form";
import { LoginPicture } from "@/components/login/login-pictures";
import { WEBSITE_URL } from "@/lib/env";

export function LoginWebExtension() {
  return (
    <div className="flex h-full max-h-[500px] w-full max-w-[375px] flex-col gap-6 p-6">
      <LoginPicture name="logoLong" alt="Sonvera logo" className="h-[50px] self-start" />
      <LoginForm />
      <p className="mt-auto text-center text-sm">
        Don&apos;t have account?{" "}
        <a href={WEBSITE_URL} target="_blank" rel="noreferrer" className="font-medium underline">
          Create here
        </a>
      </p>
    </div>
  );
}
