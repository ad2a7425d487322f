import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useForm } from "react-hook-form";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogTitle } from "@/components/ui/dialog";
import { Form, FormRootMessage } from "@/components/ui/form";

function RootMessage({ error, children }: { error?: string; children?: string }) {
  const form = useForm();
  if (error) form.setError("root", { message: error });
  return (
    <Form {...form}>
      <div data-testid="form">
        <FormRootMessage>{children}</FormRootMessage>
      </div>
    </Form>
  );
}

describe("component kit", () => {
  it("a disabled button ignores clicks and is drawn at half opacity", async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Save
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveClass("disabled:opacity-50", "disabled:pointer-events-none");
  });

  it("a caller's class replaces the variant's class of the same kind", () => {
    render(<Button className="h-12 bg-destructive">Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toHaveClass("h-12", "bg-destructive");
    expect(button).not.toHaveClass("h-10");
    expect(button).not.toHaveClass("bg-primary");
  });

  it.each([
    [false, 0],
    [true, 1],
  ])("dialog content with includeCloseButton=%s shows %i close buttons", (include, count) => {
    render(
      <Dialog open>
        <DialogContent includeCloseButton={include} aria-describedby={undefined}>
          <DialogTitle>Title</DialogTitle>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.queryAllByRole("button", { name: "Close" })).toHaveLength(count);
  });

  it.each([
    [undefined, undefined, null],
    ["Wrong password", undefined, "Wrong password"],
    [undefined, "Fallback text", "Fallback text"],
  ])("FormRootMessage with error %s and children %s shows %s", (error, children, shown) => {
    render(<RootMessage error={error}>{children}</RootMessage>);
    const form = screen.getByTestId("form");
    if (shown === null) expect(form).toBeEmptyDOMElement();
    else expect(screen.getByRole("alert")).toHaveTextContent(shown);
  });
});
