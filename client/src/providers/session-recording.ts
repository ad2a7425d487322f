const CLARITY_ID = /^[a-z0-9]{10}$/;

type ClarityQueue = ((...args: unknown[]) => void) & { q?: unknown[][] };

declare global {
  interface Window {
    clarity?: ClarityQueue;
  }
}

/**
 * Inserts the session-recording tag: a `clarity` function that queues calls
 * until the recorder arrives, and the recorder's script loading asynchronously
 * ahead of the page's first script. An id of the wrong form inserts nothing.
 */
export function insertSessionRecordingTag(projectId: string | undefined, doc: Document = document): boolean {
  if (!projectId || !CLARITY_ID.test(projectId)) return false;
  const win = doc.defaultView as (Window & typeof globalThis) | null;
  if (win && !win.clarity) {
    const queue: ClarityQueue = (...args: unknown[]) => {
      (queue.q = queue.q ?? []).push(args);
    };
    win.clarity = queue;
  }
  const tag = doc.createElement("script");
  tag.async = true;
  tag.src = `https://www.clarity.ms/tag/${projectId}`;
  const first = doc.getElementsByTagName("script")[0];
  if (first?.parentNode) first.parentNode.insertBefore(tag, first);
  else doc.head.appendChild(tag);
  return true;
}
