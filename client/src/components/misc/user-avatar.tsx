import { Avatar, AvatarFallback, AvatarImage } from "@/components/ui/avatar";
import { cn } from "@/lib/utils";
import { useNameAndEmail } from "@/services/user-service";

/** Circular avatar with the user's initials (there is no picture). */
export function UserAvatar({ className, lettersClassName }: { className?: string; lettersClassName?: string }) {
  const { letters } = useNameAndEmail();
  return (
    <Avatar className={className}>
      <AvatarImage src="" alt="" />
      <AvatarFallback className={cn("text-xs", lettersClassName)}>{letters}</AvatarFallback>
    </Avatar>
  );
}
