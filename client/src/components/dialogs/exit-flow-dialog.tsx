import { useState } from "react";
import { toast } from "sonner";
import sonveraLogoLong from "@/assets/imgs/sonveraLogoLong.png";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { StepSlider } from "@/components/misc/step-slider";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogTitle } from "@/components/ui/dialog";
import { Icons } from "@/components/ui/icons";
import { Spinner } from "@/components/ui/spinner";
import { Textarea } from "@/components/ui/textarea";
import { useDeleteAccountMutation } from "@/hooks/login-logout-hook";
import { useCancelStripeMutation } from "@/services/subscription-service";

const FORMS = {
  cancel: {
    question: "Why are you canceling?",
    exit: "Cancel subscription",
    done: "Subscription canceled",
    failed: "Error canceling, please contact support",
  },
  delete: {
    question: "Why are you deleting your account?",
    exit: "Delete account",
    done: "Account deleted",
    failed: "Error deleting account, please contact support",
  },
} as const;

export function BackToSonveraButton() {
  const { close } = useDialogClose();
  return (
    <Button variant="ghost" size="sm" className="w-fit gap-1 px-2" onClick={close}>
      <Icons.chevronLeft className="size-4 text-primary" />
      <span className="text-xs text-secondary-foreground">back to sonvera</span>
    </Button>
  );
}

const headingClass = "text-xl font-bold sm:text-[30px] sm:leading-tight";
const pillClass = "h-12 rounded-full px-6";

/**
 * The closing flow's dialog content, asking why before cancelling the
 * subscription or deleting the account. Its texts and step live only while
 * the dialog is open, so every opening starts at step 1 with empty texts.
 */
export function ExitFlowDialog({ isDeleteAccount }: { isDeleteAccount: boolean }) {
  const { open } = useDialogClose();
  return open === false ? null : <ExitFlowContent isDeleteAccount={isDeleteAccount} />;
}

function ExitFlowContent({ isDeleteAccount }: { isDeleteAccount: boolean }) {
  const { close } = useDialogClose();
  const form = FORMS[isDeleteAccount ? "delete" : "cancel"];
  const [reason, setReason] = useState("");
  // No step asks for it in this version; it goes out empty.
  const [likedFeatures] = useState("");
  const [step, setStep] = useState(1);
  const cancelMutation = useCancelStripeMutation();
  const deleteMutation = useDeleteAccountMutation();
  const mutation = isDeleteAccount ? deleteMutation : cancelMutation;

  // Awaited rather than given callbacks: after a deletion the sign-out
  // unmounts this view before per-call callbacks would run.
  const exit = async () => {
    try {
      await mutation.mutateAsync({ cancelReason: reason, likedFeatures });
    } catch {
      toast.error(form.failed);
      return;
    }
    toast.success(form.done);
    if (!isDeleteAccount) setStep(2);
  };

  return (
    <DialogContent
      aria-describedby={undefined}
      className="flex h-[90vh] w-[80vw] max-w-[876px] flex-col gap-4 overflow-y-auto sm:max-h-[620px]"
    >
      <img src={sonveraLogoLong} alt="Sonvera logo" className="w-44" />
      <StepSlider step={step}>
        <div className="flex flex-col gap-4 p-1">
          <BackToSonveraButton />
          <DialogTitle className={headingClass}>{form.question}</DialogTitle>
          <Textarea
            aria-label={form.question}
            className="min-h-32 rounded-xl bg-slate-50"
            placeholder="Knowing what we did wrong will help us make the app better."
            value={reason}
            onChange={(event) => setReason(event.target.value)}
          />
          <p className="text-sm text-secondary-foreground">Please write at least 30 characters</p>
          <div className="flex flex-wrap gap-3">
            <Button variant="outline" className={pillClass} onClick={close}>
              Nevermind
            </Button>
            <Button className={pillClass} disabled={mutation.isPending} onClick={() => void exit()}>
              {mutation.isPending && <Spinner />}
              {form.exit}
            </Button>
          </div>
        </div>
        {!isDeleteAccount && (
          <div className="flex flex-col gap-4 p-1">
            <BackToSonveraButton />
            <h2 className={headingClass}>Your subscription has been canceled</h2>
            <div className="text-[#4F4F4F]">
              <p>
                Thanks for giving us a try! We hope you’ll come back in the future <span className="text-2xl">👋</span>
              </p>
              <br />
              <p>NOTE: If you have an app store subscription, please make sure it’s canceled as well.</p>
              <p className="font-bold">We can’t cancel mobile app store subscriptions on your behalf.</p>
            </div>
            <Button className={`${pillClass} w-full`} onClick={close}>
              Back to Home
            </Button>
          </div>
        )}
      </StepSlider>
    </DialogContent>
  );
}
