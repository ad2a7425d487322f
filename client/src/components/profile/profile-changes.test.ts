import { profileChanges, profileFormValues } from "./profile-changes";

describe("profileChanges", () => {
  it.each([
    ["nothing filled", {}, { first_name: "Ada" }, null],
    ["only emptied fields", { first_name: "", last_name: "", dob: "" }, { first_name: "Ada" }, null],
    ["the same filled fields", { first_name: "Ada", last_name: "", dob: "" }, { first_name: "Ada" }, null],
    [
      "the same three fields",
      { first_name: "Ada", last_name: "Lovelace", dob: "1815-12-10" },
      { first_name: "Ada", last_name: "Lovelace", dob: "1815-12-10" },
      null,
    ],
    [
      "a new last name sends the unchanged first name too",
      { first_name: "Ada", last_name: "Lovelace", dob: "" },
      { first_name: "Ada" },
      { first_name: "Ada", last_name: "Lovelace" },
    ],
    ["a changed value", { first_name: "Ida" }, { first_name: "Ada" }, { first_name: "Ida" }],
    [
      "fewer filled fields than the profile holds",
      { first_name: "Ada", last_name: "" },
      { first_name: "Ada", last_name: "Lovelace" },
      { first_name: "Ada" },
    ],
    ["a first profile", { dob: "2000-02-29" }, undefined, { dob: "2000-02-29" }],
    ["a profile whose empty texts count as missing", { first_name: "Ada" }, { first_name: "Ada", last_name: "" }, null],
  ])("%s", (_name, values, current, expected) => {
    expect(profileChanges(values, current)).toEqual(expected);
  });
});

describe("profileFormValues", () => {
  it("starts missing values as empty text", () => {
    expect(profileFormValues({ last_name: "Lovelace" })).toEqual({ first_name: "", last_name: "Lovelace", dob: "" });
    expect(profileFormValues(undefined)).toEqual({ first_name: "", last_name: "", dob: "" });
  });
});
