import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { DialogDropdown, DialogItem } from "@/components/dialogs/dialog-dropdown";
import { useDialogClose } from "@/components/dialogs/dialog-close-context";
import { DialogTitle } from "@/components/ui/dialog";

// Menu and dialog round trips are slow in jsdom on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

function PickerDialog() {
  const { close } = useDialogClose();
  const [picked, setPicked] = useState("nothing");
  return (
    <>
      <DialogTitle>Pick</DialogTitle>
      <input aria-label="file" type="file" onChange={(e) => setPicked(e.target.files?.[0]?.name ?? "none")} />
      <p>picked {picked}</p>
      <button onClick={close}>Done</button>
    </>
  );
}

function setup(extra?: React.ReactNode) {
  const user = userEvent.setup();
  const view = render(
    <DialogDropdown trigger={<button type="button">Menu</button>}>
      <DialogItem triggerChildren="Open picker">
        <PickerDialog />
      </DialogItem>
      {extra}
    </DialogDropdown>,
  );
  const openPicker = async () => {
    await user.click(screen.getByRole("button", { name: "Menu" }));
    await user.click(await screen.findByRole("menuitem", { name: "Open picker" }));
    return screen.findByRole("dialog");
  };
  // What the web view does when the system's file picker takes the focus.
  const windowLosesFocus = () => act(() => void window.dispatchEvent(new FocusEvent("blur")));
  return { user, view, openPicker, windowLosesFocus };
}

describe("menu with dialogs and the window's focus", () => {
  it("keeps a dialog and what it picks when the window loses focus to the file picker", async () => {
    const { user, openPicker, windowLosesFocus } = setup();
    const dialog = await openPicker();
    windowLosesFocus();
    expect(screen.getByRole("dialog")).toBe(dialog);
    await user.upload(within(dialog).getByLabelText("file"), new File(["%PDF-"], "paper.pdf"));
    expect(within(dialog).getByText("picked paper.pdf")).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Done" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.queryByRole("menu", { hidden: true })).toBeNull();
    // The next press opens a menu that can be seen.
    await user.click(screen.getByRole("button", { name: "Menu" }));
    expect(await screen.findByRole("menu")).not.toHaveClass("hidden");
  });

  it("still closes on a lost focus while no dialog of it is open", async () => {
    const { user, windowLosesFocus } = setup();
    await user.click(screen.getByRole("button", { name: "Menu" }));
    await screen.findByRole("menu");
    windowLosesFocus();
    await waitFor(() => expect(screen.queryByRole("menu", { hidden: true })).toBeNull());
  });

  it("opens visible again after an open dialog's entry went away", async () => {
    function Removable() {
      const [shown, setShown] = useState(true);
      return (
        <>
          {shown && (
            <DialogItem triggerChildren="Open removable">
              <button onClick={() => setShown(false)}>Remove me</button>
            </DialogItem>
          )}
        </>
      );
    }
    const { user } = setup(<Removable />);
    await user.click(screen.getByRole("button", { name: "Menu" }));
    await user.click(await screen.findByRole("menuitem", { name: "Open removable" }));
    await user.click(await screen.findByRole("button", { name: "Remove me" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(screen.queryByRole("menu", { hidden: true })).toBeNull());
    await user.click(screen.getByRole("button", { name: "Menu" }));
    expect(await screen.findByRole("menu")).not.toHaveClass("hidden");
  });
});
