import { Button } from "@/components/ui/button";
import { Form, FormControl, FormField, FormItem, FormMessage, FormRootMessage } from "@/components/ui/form";
import { Icons } from "@/components/ui/icons";
import { Input } from "@/components/ui/input";
import { Spinner } from "@/components/ui/spinner";
import { useLoginAndNavigate } from "@/hooks/login-logout-hook";
import { PASSWORD_RESET_URL } from "@/lib/env";
import { cn } from "@/lib/utils";

export function LoginForm({ className }: { className?: string }) {
  const { form, onSubmit, isPending } = useLoginAndNavigate();

  return (
    <Form {...form}>
      <form
        noValidate
        onSubmit={onSubmit}
        aria-busy={isPending}
        className={cn("flex w-full flex-col gap-4", isPending && "cursor-wait", className)}
      >
        <FormField
          control={form.control}
          name="email"
          render={({ field }) => (
            <FormItem>
              <FormControl>
                <Input
                  {...field}
                  type="email"
                  autoComplete="email"
                  placeholder="Email"
                  aria-label="Email"
                  icon={<Icons.email />}
                />
              </FormControl>
              <FormMessage />
            </FormItem>
          )}
        />
        <FormField
          control={form.control}
          name="password"
          render={({ field }) => (
            <FormItem>
              <FormControl>
                <Input
                  {...field}
                  type="password"
                  autoComplete="current-password"
                  placeholder="Password"
                  aria-label="Password"
                  icon={<Icons.password />}
                />
              </FormControl>
              <FormMessage />
            </FormItem>
          )}
        />
        <a
          href={PASSWORD_RESET_URL}
          target="_blank"
          rel="noreferrer"
          className="self-end text-sm text-muted-foreground hover:underline"
        >
          Forgot your password?
        </a>
        <Button
          type="submit"
          aria-label="Continue with email"
          disabled={isPending}
          className={cn(
            "h-[52px] w-full rounded-full",
            isPending && "disabled:cursor-wait disabled:pointer-events-auto",
          )}
        >
          {isPending ? <Spinner /> : "Continue with email"}
        </Button>
        <FormRootMessage className="text-center" />
      </form>
    </Form>
  );
}
