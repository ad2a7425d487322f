import { useState } from "react";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { ExitFlowDialog } from "@/components/dialogs/exit-flow-dialog";
import { StepSlider } from "@/components/misc/step-slider";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { InputOTP, InputOTPGroup, InputOTPSlot } from "@/components/ui/input-otp";
import { useFeatureFlag } from "@/stores/feature-flag-store";

const pill = "h-11 w-full rounded-full";

function StepButtons({ close, onDelete }: { close: () => void; onDelete: () => void }) {
  return (
    <div className="flex flex-col gap-3">
      <Button variant="outline" className={pill} onClick={close}>
        Cancel
      </Button>
      <Button className={`${pill} bg-[#D92D20]/10 text-[#D92D20] hover:bg-[#D92D20]/20`} onClick={onDelete}>
        Delete
      </Button>
    </div>
  );
}

/**
 * The confirmation before the exit flow. The code step is a mock-up behind
 * its flag: no code is requested or checked, whatever the field holds.
 */
export function DeleteUserDialog({ close }: { close?: () => void }) {
  const { open } = useDialogClose();
  // Every opening starts afresh at step 1.
  return open === false ? null : <DeleteUserSteps close={close} />;
}

function DeleteUserSteps({ close: closeProp }: { close?: () => void }) {
  const dialog = useDialogClose();
  const close = closeProp ?? dialog.close;
  const [codeStep] = useFeatureFlag("SHOW_DELETE_ACCOUNT_OTP_EMAIL");
  const [step, setStep] = useState(1);
  const [exitFlow, setExitFlow] = useState(false);
  const [code, setCode] = useState("");

  if (exitFlow) return <ExitFlowDialog isDeleteAccount />;

  const title = <span className="text-lg font-semibold text-[#101828]">Delete my account</span>;
  return (
    <DialogContent className="max-w-[425px]">
      <StepSlider step={step}>
        <div className="flex flex-col gap-4 p-1">
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription className="text-[#475467]">
            Are you sure you want to delete your account? This action cannot be undone.
          </DialogDescription>
          <StepButtons close={close} onDelete={() => (codeStep ? setStep(2) : setExitFlow(true))} />
        </div>
        {codeStep && (
          <div className="flex flex-col gap-4 p-1">
            <h2>{title}</h2>
            <p className="text-[#475467]">
              We sent you an e-mail with a four-digit code. Enter that code below to proceed.
            </p>
            <InputOTP maxLength={4} value={code} onChange={setCode} aria-label="Code">
              <InputOTPGroup className="gap-2">
                {[0, 1, 2, 3].map((index) => (
                  <InputOTPSlot key={index} index={index} className="h-20 w-20 rounded-md border text-4xl" />
                ))}
              </InputOTPGroup>
            </InputOTP>
            <p className="text-sm text-[#475467]">
              Didn&apos;t get a code?{" "}
              <Button variant="link" className="h-auto p-0">
                Click to resend
              </Button>
            </p>
            <StepButtons close={close} onDelete={() => setExitFlow(true)} />
          </div>
        )}
      </StepSlider>
    </DialogContent>
  );
}
