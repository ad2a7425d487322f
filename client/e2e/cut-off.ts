import type { Page } from "@playwright/test";

/**
 * What a reader cannot see of the page as it stands: every visible text,
 * control and icon that lies outside the window, or outside a box of the page
 * that clips its content. Scrolling boxes count as showing what lies after
 * their start (it is reached by scrolling them) as long as the box itself
 * shows, but not what spills before it; text cut with
 * an ellipsis is cut on purpose. Pictures are left out: covers are cropped by
 * design.
 */
export function cutOff(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const tolerance = 1;
    const viewWidth = document.documentElement.clientWidth;
    const viewHeight = document.documentElement.clientHeight;
    const found: string[] = [];
    const describe = (el: Element) => {
      const text = (el.getAttribute("aria-label") ?? el.textContent ?? "").trim().replace(/\s+/g, " ").slice(0, 40);
      return `${el.tagName.toLowerCase()} "${text}"`;
    };
    for (const el of document.querySelectorAll("body *")) {
      if (el.closest("[aria-hidden=true], [data-sonner-toaster]")) continue;
      const own = el.getBoundingClientRect();
      if (own.width <= 1 || own.height <= 1) continue;
      const style = getComputedStyle(el);
      if (style.visibility === "hidden" || style.opacity === "0") continue;
      const hasText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim());
      const isControl =
        /^(button|a|input|select|textarea|svg)$/i.test(el.tagName) || el.getAttribute("role") === "button";
      if (!hasText && !isControl) continue;
      if (el.tagName.toLowerCase() === "svg" && el.closest("button, a")) continue;

      let box = { left: own.left, right: own.right, top: own.top, bottom: own.bottom };
      let problem = "";
      for (let a = el.parentElement; a && a !== document.body && !problem; a = a.parentElement) {
        const s = getComputedStyle(a);
        // Paint containment (asked for directly, or implied by content-visibility)
        // clips like overflow: hidden does.
        const paints = /paint|strict|content/.test(s.contain) || s.contentVisibility === "auto";
        const clipsX = paints || s.overflowX === "hidden" || s.overflowX === "clip";
        const clipsY = paints || s.overflowY === "hidden" || s.overflowY === "clip";
        const scrolls = [s.overflowX, s.overflowY].some((o) => o === "auto" || o === "scroll");
        if (!clipsX && !clipsY && !scrolls) continue;
        const r = a.getBoundingClientRect();
        const left = r.left + a.clientLeft;
        const top = r.top + a.clientTop;
        const inner = { left, right: left + a.clientWidth, top, bottom: top + a.clientHeight };
        if (s.textOverflow === "ellipsis") {
          box = inner;
          continue;
        }
        if (clipsX && (box.left < inner.left - tolerance || box.right > inner.right + tolerance)) {
          problem = `cut off at the side by ${describe(a)}`;
        } else if (clipsY && (box.top < inner.top - tolerance || box.bottom > inner.bottom + tolerance)) {
          problem = `cut off at the top or bottom by ${describe(a)}`;
        } else if (scrolls) {
          // Scrolling reaches only what lies after the box's start: a row
          // centred in a box narrower than itself spills out of reach.
          if (box.left < inner.left - a.scrollLeft - tolerance || box.top < inner.top - a.scrollTop - tolerance) {
            problem = `out of reach before the start of ${describe(a)}`;
          }
          box = inner;
        }
      }
      if (
        !problem &&
        (box.left < -tolerance ||
          box.right > viewWidth + tolerance ||
          box.top < -tolerance ||
          box.bottom > viewHeight + tolerance)
      ) {
        problem = `outside the ${viewWidth}×${viewHeight} window`;
      }
      if (problem) found.push(`${describe(el)} ${problem}`);
    }
    return found;
  });
}

/**
 * Boxes whose content is wider than they are, so part of it is reached only
 * by scrolling sideways: a word too long to wrap, or a table pushed wide by
 * one cell, hides what stands beside it from a reader who scrolls only down.
 */
export function scrollsSideways(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    for (const el of document.querySelectorAll("body *")) {
      if (el.closest("[aria-hidden=true], [data-sonner-toaster]")) continue;
      const s = getComputedStyle(el);
      if (s.overflowX !== "auto" && s.overflowX !== "scroll") continue;
      if (el.clientWidth === 0 || el.scrollWidth <= el.clientWidth + 1) continue;
      const text = (el.getAttribute("aria-label") ?? el.textContent ?? "").trim().replace(/\s+/g, " ").slice(0, 40);
      found.push(`${el.tagName.toLowerCase()} "${text}" is ${el.scrollWidth - el.clientWidth}px wider than it shows`);
    }
    return found;
  });
}
