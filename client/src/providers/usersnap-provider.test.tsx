import { act, render, screen } from "@testing-library/react";
import { UsersnapProvider, useUsersnapApi } from "@/providers/usersnap-provider";

function Probe() {
  const api = useUsersnapApi();
  return <p>{api ? "widget ready" : "no widget"}</p>;
}

const widgetScripts = () => [...document.head.querySelectorAll<HTMLScriptElement>('script[src*="usersnap"]')];

describe("UsersnapProvider", () => {
  afterEach(() => widgetScripts().forEach((s) => s.remove()));

  it("publishes the space once it has loaded and starts it without waiting", async () => {
    const key = "0a1b2c3d-0000-4000-8000-00000000000a";
    render(
      <UsersnapProvider apiKey={key}>
        <Probe />
      </UsersnapProvider>,
    );
    const [script] = widgetScripts();
    expect(script.src).toMatch(new RegExp(`^https://widget\\.usersnap\\.com/global/load/${key}\\?onload=`));
    const callback = new URL(script.src).searchParams.get("onload")!;
    const init = vi.fn(() => new Promise<void>(() => {}));
    await act(async () => {
      (window as unknown as Record<string, (api: unknown) => void>)[callback]({ init });
    });
    expect(await screen.findByText("widget ready")).toBeInTheDocument();
    expect(init).toHaveBeenCalledWith();
  });

  it("stays empty and quiet when the widget cannot be fetched", async () => {
    const errors = vi.fn();
    window.addEventListener("error", errors);
    render(
      <UsersnapProvider apiKey="0a1b2c3d-0000-4000-8000-00000000000b">
        <Probe />
      </UsersnapProvider>,
    );
    const [script] = widgetScripts();
    await act(async () => {
      script.dispatchEvent(new Event("error"));
    });
    expect(screen.getByText("no widget")).toBeInTheDocument();
    expect(errors).not.toHaveBeenCalled();
    window.removeEventListener("error", errors);
  });

  it.each([undefined, "not-a-key", "0a1b2c3d-0000-4000-8000-00000000000c/../x"])("loads nothing for key %j", (key) => {
    render(
      <UsersnapProvider apiKey={key}>
        <Probe />
      </UsersnapProvider>,
    );
    expect(widgetScripts()).toHaveLength(0);
    expect(screen.getByText("no widget")).toBeInTheDocument();
  });
});
