import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { UserProfileDTO } from "@/contract/records";
import { useFeatureFlagStore } from "@/stores/feature-flag-store";
import { useUserStore } from "@/stores/user-store";
import { backendUrl, recordRequests, useMswServer } from "@/test/msw/server";
import { renderView, useSignedInTests } from "@/test/render-view";
import { ProfilePage } from "./profile-page";

vi.mock("@/lib/env", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  BACKEND_URL: "http://backend.test",
}));

// Whole views over a mock service: slow on a busy machine, not a speed check.
vi.setConfig({ testTimeout: 30_000 });

const server = useMswServer();
const seen = recordRequests(server);

let profile: UserProfileDTO;
function serveProfile(initial: UserProfileDTO, patchStatus = 200) {
  profile = initial;
  server.use(
    http.get(backendUrl("/user/profile"), () => HttpResponse.json({ data: profile })),
    http.patch(backendUrl("/user/profile"), async ({ request }) => {
      if (patchStatus !== 200)
        return HttpResponse.json({ error_reason: "no", error_type: "X" }, { status: patchStatus });
      const { updates } = (await request.json()) as { updates: UserProfileDTO };
      profile = { ...profile, ...updates };
      return HttpResponse.json({ data: profile });
    }),
  );
}

const patches = () =>
  Promise.all(seen.filter((request) => request.method === "PATCH").map((request) => request.clone().json()));

const field = (label: string) => screen.getByLabelText(label);
const save = () => fireEvent.click(screen.getByRole("button", { name: "Save profile" }));

useSignedInTests();

describe("profile view", () => {
  it.each([
    [{ first_name: "Ada", last_name: "Lovelace" }, "Ada Lovelace"],
    [{ first_name: "Ada" }, "Ada"],
    [{}, "bob@example.com"],
  ])("heads %j with %s", async (initial, heading) => {
    serveProfile(initial);
    renderView(() => <ProfilePage />);
    expect(await screen.findByRole("heading", { level: 1 })).toHaveTextContent(heading);
  });

  it("shows the service's reason in place of the view when the profile fails", async () => {
    server.use(
      http.get(backendUrl("/user/profile"), () =>
        HttpResponse.json({ error_reason: "Profiles are resting", error_type: "X" }, { status: 500 }),
      ),
    );
    renderView(() => <ProfilePage />);
    expect(await screen.findByRole("heading", { name: "Profiles are resting" })).toBeInTheDocument();
    expect(screen.queryByRole("link", { name: "Back" })).toBeNull();
  });

  it.each([
    ["nothing changed", () => {}],
    ["the only name emptied", () => fireEvent.change(field("First Name"), { target: { value: "" } })],
  ])("%s: No changes made and nothing sent", async (_name, edit) => {
    serveProfile({ first_name: "Ada" });
    renderView(() => <ProfilePage />);
    await screen.findByDisplayValue("Ada");
    edit();
    save();
    expect(await screen.findByText("No changes made")).toBeInTheDocument();
    expect(await patches()).toEqual([]);
  });

  it("sends every filled field, saves, and the heading follows", async () => {
    serveProfile({ first_name: "Ada" });
    renderView(() => <ProfilePage />);
    await screen.findByDisplayValue("Ada");
    fireEvent.change(field("Last Name"), { target: { value: "Lovelace" } });
    save();
    expect(await screen.findByText("Profile saved")).toBeInTheDocument();
    expect(await patches()).toEqual([{ updates: { first_name: "Ada", last_name: "Lovelace" } }]);
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Ada Lovelace"));
  });

  it("a failed save keeps the form's values", async () => {
    serveProfile({ first_name: "Ada" }, 500);
    renderView(() => <ProfilePage />);
    await screen.findByDisplayValue("Ada");
    fireEvent.change(field("Last Name"), { target: { value: "Lovelace" } });
    save();
    expect(await screen.findByText("Failed to save profile")).toBeInTheDocument();
    expect(field("Last Name")).toHaveValue("Lovelace");
  });

  it.each([
    ["a last name of 81 characters", "Last Name", "x".repeat(81), "String must contain at most 80 character(s)"],
    ["a birth date after today", "Date of Birth", "2999-01-01", "Pick a date from 1900-01-01 to"],
    ["a birth date before 1900", "Date of Birth", "1899-12-31", "Pick a date from 1900-01-01 to"],
  ])("%s is refused and nothing is sent", async (_name, label, value, message) => {
    serveProfile({ first_name: "Ada" });
    renderView(() => <ProfilePage />);
    await screen.findByDisplayValue("Ada");
    fireEvent.change(field(label), { target: { value } });
    save();
    expect(await screen.findByText(new RegExp(message.replace(/[()]/g, "\\$&")))).toBeInTheDocument();
    expect(await patches()).toEqual([]);
  });
});

describe("account deletion", () => {
  async function openDeleteDialog() {
    serveProfile({ first_name: "Ada" });
    renderView(() => <ProfilePage />);
    await screen.findByDisplayValue("Ada");
    expect(screen.queryByRole("button", { name: "Delete my account" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "More options" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete my account" }));
    return screen.findByRole("dialog");
  }

  afterEach(() => act(() => useFeatureFlagStore.getState().setFlag("SHOW_DELETE_ACCOUNT_OTP_EMAIL", false)));

  it("goes from the confirmation to the exit flow, deletes, and signs out", async () => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), () => HttpResponse.json({}, { status: 500 })),
      http.post(backendUrl("/user/deleteUser"), () => HttpResponse.json({})),
    );
    const dialog = await openDeleteDialog();
    expect(within(dialog).getByText(/This action cannot be undone/)).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    const flow = await screen.findByRole("dialog");
    expect(within(flow).getByRole("heading", { name: "Why are you deleting your account?" })).toBeInTheDocument();
    fireEvent.change(within(flow).getByRole("textbox"), { target: { value: "Moving on" } });
    fireEvent.click(within(flow).getByRole("button", { name: "Delete account" }));

    expect(await screen.findByText("Account deleted")).toBeInTheDocument();
    expect(useUserStore.getState().user).toBeNull();
    const survey = await seen
      .find((request) => request.url.endsWith("/user/post-cancel-survey"))!
      .clone()
      .json();
    expect(survey.data).toMatchObject({ is_user_deleted: false, user_cancel_reason: "Moving on" });
  });

  it("a failed deletion keeps the user signed in", async () => {
    server.use(
      http.post(backendUrl("/user/post-cancel-survey"), () => HttpResponse.json({})),
      http.post(backendUrl("/user/deleteUser"), () =>
        HttpResponse.json({ error_reason: "no", error_type: "X" }, { status: 500 }),
      ),
    );
    const dialog = await openDeleteDialog();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Delete account" }));
    expect(await screen.findByText("Error deleting account, please contact support")).toBeInTheDocument();
    expect(useUserStore.getState().user?.token).toBe("tok");
  });

  it("with the code step on, Delete shows it and its Delete proceeds whatever the code holds", async () => {
    act(() => useFeatureFlagStore.getState().setFlag("SHOW_DELETE_ACCOUNT_OTP_EMAIL", true));
    const dialog = await openDeleteDialog();
    fireEvent.click(within(dialog).getAllByRole("button", { name: "Delete" })[0]);
    expect(await within(dialog).findByText("Didn't get a code?")).toBeVisible();
    const buttons = within(dialog).getAllByRole("button", { name: "Delete" });
    fireEvent.click(buttons[buttons.length - 1]);
    expect(
      within(await screen.findByRole("dialog")).getByRole("heading", { name: "Why are you deleting your account?" }),
    ).toBeInTheDocument();
  });

  it("Cancel closes the dialog and the next opening starts at the confirmation", async () => {
    const dialog = await openDeleteDialog();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Nevermind" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Delete my account" }));
    expect(within(await screen.findByRole("dialog")).getByText(/This action cannot be undone/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});
