import { zodResolver } from "@hookform/resolvers/zod";
import { useForm } from "react-hook-form";
import { toast } from "sonner";
import { z } from "zod";
import { Button } from "@/components/ui/button";
import { Form, FormControl, FormField, FormItem, FormLabel, FormMessage } from "@/components/ui/form";
import { Input } from "@/components/ui/input";
import { logger } from "@/lib/logger";
import { cn } from "@/lib/utils";
import type { UserProfileDTO } from "@/contract/records";
import { usePatchUserProfileMutation } from "@/services/user-service";
import { MoreOptions } from "./more-options";
import { profileChanges, profileFormValues, type ProfileField, type ProfileFormValues } from "./profile-changes";

export const EARLIEST_BIRTH_DATE = "1900-01-01";

export function todayUtc(now = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** Year-month-day texts compare in calendar order. */
export function profileFormSchema(today: string) {
  return z.object({
    first_name: z.string().max(80),
    last_name: z.string().max(80),
    dob: z.string().refine((value) => value === "" || (value >= EARLIEST_BIRTH_DATE && value <= today), {
      message: `Pick a date from ${EARLIEST_BIRTH_DATE} to ${today}`,
    }),
  });
}

const FIELDS: { name: ProfileField; label: string; placeholder: string }[] = [
  { name: "first_name", label: "First Name", placeholder: "First name" },
  { name: "last_name", label: "Last Name", placeholder: "Last name" },
  { name: "dob", label: "Date of Birth", placeholder: "Date of birth" },
];

/** Built once from the loaded profile; keeps the user's edits while the view is shown. */
export function ProfileForm({ profile }: { profile: UserProfileDTO | undefined }) {
  const today = todayUtc();
  const form = useForm<ProfileFormValues>({
    resolver: zodResolver(profileFormSchema(today)),
    defaultValues: profileFormValues(profile),
  });
  const patch = usePatchUserProfileMutation();

  const onSubmit = form.handleSubmit(async (values) => {
    const changes = profileChanges(values, profile);
    if (!changes) {
      toast.info("No changes made");
      return;
    }
    try {
      await patch.mutateAsync(changes);
    } catch (error) {
      logger.error("Patch user profile request failed", error);
      toast.error("Failed to save profile");
      return;
    }
    logger.log("Patch user profile successful");
    toast.success("Profile saved");
  });

  return (
    <Form {...form}>
      <form noValidate onSubmit={onSubmit} className="flex w-full max-w-[672px] flex-col items-center gap-6">
        <div className="grid w-full grid-cols-1 gap-5 sm:grid-cols-2">
          {FIELDS.map(({ name, label, placeholder }) => (
            <FormField
              key={name}
              control={form.control}
              name={name}
              render={({ field }) => (
                <FormItem>
                  <FormLabel>{label}</FormLabel>
                  <FormControl>
                    {name === "dob" ? (
                      <Input
                        {...field}
                        type="date"
                        min={EARLIEST_BIRTH_DATE}
                        max={today}
                        placeholder={placeholder}
                        className={cn(field.value === "" && "text-muted-foreground")}
                      />
                    ) : (
                      <Input {...field} placeholder={placeholder} />
                    )}
                  </FormControl>
                  <FormMessage />
                </FormItem>
              )}
            />
          ))}
        </div>
        <MoreOptions />
        <Button type="submit" variant="outline" className="min-w-36 rounded-full">
          Save profile
        </Button>
      </form>
    </Form>
  );
}
