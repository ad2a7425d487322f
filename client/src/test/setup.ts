import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";

// Radix menus, sliders and scroll areas use pointer capture, scrollIntoView and
// ResizeObserver, which jsdom lacks.
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => {};
Element.prototype.scrollIntoView ??= () => {};
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

afterEach(() => {
  cleanup();
});
