import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DialogCloseProvider, useDialogClose } from "@/components/dialogs/dialog-close-context";
import { DialogContent, DialogTitle, DialogTrigger } from "@/components/ui/dialog";

function Content() {
  const { close, open } = useDialogClose();
  return (
    <>
      <DialogTitle>Open: {String(open)}</DialogTitle>
      <button onClick={close}>Done</button>
    </>
  );
}

it("opens from its trigger and lets the content close its own dialog", async () => {
  const changes: boolean[] = [];
  render(
    <DialogCloseProvider onOpenChange={(o) => changes.push(o)}>
      <DialogTrigger>Open dialog</DialogTrigger>
      <DialogContent aria-describedby={undefined}>
        <Content />
      </DialogContent>
    </DialogCloseProvider>,
  );
  expect(screen.queryByRole("dialog")).toBeNull();
  await userEvent.click(screen.getByRole("button", { name: "Open dialog" }));
  expect(await screen.findByRole("heading", { name: "Open: true" })).toBeInTheDocument();
  await userEvent.click(screen.getByRole("button", { name: "Done" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(changes).toEqual([true, false]);
});
