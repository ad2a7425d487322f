import { fireEvent, render } from "@testing-library/react";
import { CoverImgWithBackground } from "./cover-img-with-background";

const placeholders = (root: HTMLElement) => root.querySelectorAll(".animate-pulse").length;
const images = (root: HTMLElement) => [...root.querySelectorAll("img")];

describe("CoverImgWithBackground", () => {
  it("every cover of one address leaves its placeholder, whichever loads first", () => {
    const { container } = render(
      <>
        <CoverImgWithBackground imgSrc="https://covers.test/one.png" />
        <CoverImgWithBackground imgSrc="https://covers.test/one.png" />
      </>,
    );
    expect(placeholders(container)).toBe(2);
    const [first, second] = images(container);
    fireEvent.load(first);
    fireEvent.load(second);
    expect(placeholders(container)).toBe(0);
    expect(images(container).every((img) => !img.className.includes("opacity-0"))).toBe(true);
  });

  it.each([
    ["loaded", fireEvent.load, 1],
    ["failed", fireEvent.error, 0],
  ] as const)("a cover drawn after its address %s shows the outcome at once", (outcome, settle, shown) => {
    const src = `https://covers.test/${outcome}.png`;
    const first = render(<CoverImgWithBackground imgSrc={src} />);
    settle(images(first.container)[0]);
    const later = render(<CoverImgWithBackground imgSrc={src} />);
    expect(placeholders(later.container)).toBe(0);
    expect(images(later.container)).toHaveLength(shown);
  });
});
