import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";
import { Dialog } from "@/components/ui/dialog";

export interface DialogCloseContextValue {
  /** Closes the dialog this content sits in. */
  close: () => void;
  /** Whether that dialog is open, where known. */
  open?: boolean;
}

export const DialogCloseContext = createContext<DialogCloseContextValue>({ close: () => {} });

export function useDialogClose(): DialogCloseContextValue {
  return useContext(DialogCloseContext);
}

/**
 * Holds the open state of a plain dialog (a trigger and its content, no menu)
 * and lets the content close it through DialogCloseContext.
 */
export function DialogCloseProvider({
  children,
  onOpenChange,
}: {
  children: ReactNode;
  onOpenChange?: (open: boolean) => void;
}) {
  const [open, setOpenState] = useState(false);
  const setOpen = useCallback(
    (value: boolean) => {
      onOpenChange?.(value);
      setOpenState(value);
    },
    [onOpenChange],
  );
  const value = useMemo(() => ({ close: () => setOpen(false), open }), [open, setOpen]);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogCloseContext.Provider value={value}>{children}</DialogCloseContext.Provider>
    </Dialog>
  );
}
