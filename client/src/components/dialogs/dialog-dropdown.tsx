import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentPropsWithoutRef,
  type MutableRefObject,
  type ReactNode,
} from "react";
import { DialogCloseContext } from "@/components/dialogs/dialog-close-context";
import { Dialog, DialogContent } from "@/components/ui/dialog";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown-menu";
import { cn } from "@/lib/utils";

interface DropdownDialogs {
  /** A dialog of the menu opened or closed. */
  dialogOpenChanged: (open: boolean) => void;
}

const DropdownDialogsContext = createContext<DropdownDialogs | null>(null);

export interface DialogDropdownProps {
  /** The element that opens the menu (rendered as the trigger itself). */
  trigger: ReactNode;
  children: ReactNode;
  open?: boolean;
  /** Called on every open or close of the menu, before it changes. */
  onOpenChange?: (open: boolean) => void;
  triggerRef?: MutableRefObject<HTMLElement | null>;
  contentProps?: ComponentPropsWithoutRef<typeof DropdownMenuContent>;
}

/**
 * A non-modal menu whose DialogItems open dialogs. While a dialog is open the
 * menu stays open but hidden; when it closes the menu closes too and the
 * focus returns to the menu's trigger.
 */
export function DialogDropdown({
  trigger,
  children,
  open,
  onOpenChange,
  triggerRef,
  contentProps,
}: DialogDropdownProps) {
  const [ownOpen, setOwnOpen] = useState(false);
  const [openDialogs, setOpenDialogs] = useState(0);
  // Read synchronously by the menu's own close requests, which may come
  // between a dialog opening and the re-render that counts it.
  const openDialogsNow = useRef(0);
  const focusAfter = useRef<HTMLElement | null>(null);
  const ownTriggerRef = useRef<HTMLElement | null>(null);
  const menuOpen = open ?? ownOpen;

  const setMenuOpen = useCallback(
    (value: boolean) => {
      onOpenChange?.(value);
      if (open === undefined) setOwnOpen(value);
    },
    [onOpenChange, open],
  );

  const dialogs = useMemo<DropdownDialogs>(
    () => ({
      dialogOpenChanged: (dialogOpen) => {
        if (dialogOpen) {
          focusAfter.current = triggerRef?.current ?? ownTriggerRef.current;
          openDialogsNow.current += 1;
          setOpenDialogs((n) => n + 1);
        } else {
          openDialogsNow.current = Math.max(0, openDialogsNow.current - 1);
          setOpenDialogs((n) => Math.max(0, n - 1));
          setMenuOpen(false);
        }
      },
    }),
    [setMenuOpen, triggerRef],
  );

  const setTrigger = useCallback(
    (el: HTMLElement | null) => {
      ownTriggerRef.current = el;
      if (triggerRef) triggerRef.current = el;
    },
    [triggerRef],
  );

  const dialogShown = openDialogs > 0;
  return (
    <DropdownMenu
      modal={false}
      open={menuOpen}
      onOpenChange={(value) => {
        // The menu closes itself when the window loses focus, as it does when
        // a dialog of the menu opens the system's file picker. Closing the
        // menu would unmount that dialog, and the picked files with it: while
        // a dialog is open, only the dialog closes the menu.
        if (!value && openDialogsNow.current > 0) return;
        setMenuOpen(value);
      }}
    >
      <DropdownMenuTrigger asChild ref={setTrigger}>
        {trigger}
      </DropdownMenuTrigger>
      <DropdownMenuContent
        {...contentProps}
        className={cn(contentProps?.className, dialogShown && "hidden")}
        onInteractOutside={(e) => {
          // Working in a dialog of this menu is not leaving the menu.
          if (dialogShown) e.preventDefault();
          contentProps?.onInteractOutside?.(e);
        }}
        onCloseAutoFocus={(e) => {
          const target = focusAfter.current;
          if (target) {
            e.preventDefault();
            focusAfter.current = null;
            target.focus();
          }
          contentProps?.onCloseAutoFocus?.(e);
        }}
      >
        <DropdownDialogsContext.Provider value={dialogs}>{children}</DropdownDialogsContext.Provider>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export interface DialogItemProps {
  /** What the menu entry shows. */
  triggerChildren: ReactNode;
  /** The dialog's content; created each time the dialog opens. */
  children: ReactNode;
  open?: boolean;
  /** Called on every open or close of the dialog. */
  onOpenChange?: (open: boolean) => void;
  itemProps?: ComponentPropsWithoutRef<typeof DropdownMenuItem>;
  contentProps?: ComponentPropsWithoutRef<typeof DialogContent>;
  /** The children bring their own DialogContent. */
  bare?: boolean;
}

/** A menu entry that opens a dialog; choosing it does not close the menu. */
export function DialogItem({
  triggerChildren,
  children,
  open,
  onOpenChange,
  itemProps,
  contentProps,
  bare = false,
}: DialogItemProps) {
  const dialogs = useContext(DropdownDialogsContext);
  const [ownOpen, setOwnOpen] = useState(false);
  const dialogOpen = open ?? ownOpen;

  // Whether the menu counts this dialog as open.
  const counted = useRef(false);
  const dialogsNow = useRef(dialogs);
  dialogsNow.current = dialogs;

  const setDialogOpen = useCallback(
    (value: boolean) => {
      onOpenChange?.(value);
      if (open === undefined) setOwnOpen(value);
      if (dialogs && counted.current !== value) {
        counted.current = value;
        dialogs.dialogOpenChanged(value);
      }
    },
    [dialogs, onOpenChange, open],
  );
  const close = useMemo(() => ({ close: () => setDialogOpen(false), open: dialogOpen }), [setDialogOpen, dialogOpen]);
  // A dialog that goes away while open (its menu entry was removed) must not
  // leave the menu counting it, or the menu would open hidden from then on.
  useEffect(
    () => () => {
      if (!counted.current) return;
      counted.current = false;
      dialogsNow.current?.dialogOpenChanged(false);
    },
    [],
  );

  return (
    <>
      <DropdownMenuItem
        {...itemProps}
        onSelect={(e) => {
          e.preventDefault();
          itemProps?.onSelect?.(e);
          setDialogOpen(true);
        }}
      >
        {triggerChildren}
      </DropdownMenuItem>
      <Dialog open={dialogOpen} onOpenChange={setDialogOpen}>
        {bare ? (
          <DialogCloseContext.Provider value={close}>{children}</DialogCloseContext.Provider>
        ) : (
          <DialogContent
            {...contentProps}
            // The menu puts the focus back on its own trigger.
            onCloseAutoFocus={(e) => {
              e.preventDefault();
              contentProps?.onCloseAutoFocus?.(e);
            }}
          >
            <DialogCloseContext.Provider value={close}>{children}</DialogCloseContext.Provider>
          </DialogContent>
        )}
      </Dialog>
    </>
  );
}
