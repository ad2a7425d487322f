import { colorChoices, TAG_PALETTE } from "./tag-colors";

const tag = (color: string) => ({ label: "x", color });

describe("colorChoices", () => {
  it.each([
    {
      name: "library colours first, palette duplicates dropped",
      library: ["#FF6900", "#123456"],
      expected: ["#FF6900", "#123456", "#ABB8C3", "#FCB900", "#7BDCB5", "#00D084", "#8ED1FC", "#0693E3"],
    },
    { name: "no library tags", library: [], expected: TAG_PALETTE.slice(0, 8) },
    {
      name: "repeated library colours count once, more than 8 are cut",
      library: [
        "#111111",
        "#111111",
        "#222222",
        "#333333",
        "#444444",
        "#555555",
        "#666666",
        "#777777",
        "#888888",
        "#999999",
      ],
      expected: ["#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777", "#888888"],
    },
    {
      name: "colours compare as text",
      library: ["#ff6900"],
      expected: ["#ff6900", "#ABB8C3", "#FF6900", "#FCB900", "#7BDCB5", "#00D084", "#8ED1FC", "#0693E3"],
    },
  ])("$name", ({ library, expected }) => {
    expect(colorChoices(library.map(tag))).toEqual(expected);
  });
});
