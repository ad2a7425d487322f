const POPUP_WIDTH = "375px";
const POPUP_HEIGHT = "600px";

/** A toolbar popup takes its size from its content, so the page fixes one. */
export function applyPopupSize(doc: Document = document): void {
  for (const el of [doc.body, doc.getElementById("app")]) {
    if (!el) continue;
    Object.assign(el.style, {
      width: POPUP_WIDTH,
      minWidth: POPUP_WIDTH,
      height: POPUP_HEIGHT,
      minHeight: POPUP_HEIGHT,
    });
  }
}
