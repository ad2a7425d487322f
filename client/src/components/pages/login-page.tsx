import { LoginForm } from "@/components/login/login-form";
import { LoginPicture } from "@/components/login/login-pictures";

export function LoginPage() {
  return (
    <div className="flex h-full min-h-screen w-full flex-row">
      <div className="flex w-full flex-col justify-center gap-6 px-8 sm:w-[46%] sm:px-16">
        <LoginPicture name="logoSmall" alt="Sonvera logo" className="w-[61px]" />
        <div className="flex flex-col gap-1">
          <h1 className="text-3xl font-semibold">Welcome back</h1>
          <p className="text-muted-foreground">Sign into Sonvera</p>
        </div>
        <LoginForm />
      </div>
      <div className="relative hidden overflow-hidden sm:block sm:w-2/3">
        <LoginPicture name="waves" alt="" className="absolute inset-0 h-full w-full object-cover" />
        <LoginPicture
          name="dashboardSample"
          alt="Sonvera dashboard"
          className="absolute top-1/2 right-0 max-h-[80%] -translate-y-1/2"
        />
      </div>
    </div>
  );
}
