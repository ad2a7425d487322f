/*
 * An XMLHttpRequest double for signed-storage uploads that answers by itself:
 * it reports the given progress steps, then answers with a Location header
 * (or fails at the network level when the file's name is in `failing`).
 */
export const storageXhr = {
  steps: [[1, 4] as [number, number]],
  failing: new Set<string>(),
  sent: [] as string[],
  reset() {
    this.steps = [[1, 4]];
    this.failing.clear();
    this.sent = [];
  },
};

export class StorageXhr {
  upload = new EventTarget();
  private events = new EventTarget();
  private location = "";
  addEventListener(type: string, listener: EventListener) {
    this.events.addEventListener(type, listener);
  }
  open(_method: string, url: string) {
    this.location = `${url}/stored`;
  }
  send(body: FormData) {
    const file = body.get("file") as File;
    storageXhr.sent.push(file.name);
    setTimeout(() => {
      if (storageXhr.failing.has(file.name)) {
        this.events.dispatchEvent(new ProgressEvent("error"));
        return;
      }
      for (const [loaded, total] of storageXhr.steps)
        this.upload.dispatchEvent(new ProgressEvent("progress", { lengthComputable: true, loaded, total }));
      this.location = `${this.location}/${file.name}`;
      this.events.dispatchEvent(new Event("load"));
    }, 0);
  }
  abort() {}
  getResponseHeader(name: string) {
    return name.toLowerCase() === "location" ? this.location : null;
  }
}
