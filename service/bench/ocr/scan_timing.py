#!/usr/bin/env python3
"""Uploads a scanned PDF to a running service and times its conversion: the
first chapter's preview narration, and the whole item complete; then reads
the service's peak resident memory. Prints one line; asserts nothing.
  scan_timing.py PORT TOKEN SERVICE_PID FILE.pdf"""
import json
import sys
import time
import urllib.request
import uuid

port, token, pid, path = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
base = f"http://127.0.0.1:{port}"


def call(method, url, body=None, headers=None, raw=False):
    h = {"Authorization": f"Bearer {token}"}
    h.update(headers or {})
    data = body
    if body is not None and not raw:
        data = json.dumps(body).encode()
        h["Content-Type"] = "application/json"
    req = urllib.request.Request(url if url.startswith("http") else base + url, data=data,
                                 headers=h, method=method)
    with urllib.request.urlopen(req, timeout=30) as r:
        return r.status, dict(r.headers), r.read()


def peak_mb():
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


pdf = open(path, "rb").read()
_, _, target = call("POST", "/pdf/get-upload-url", {"filename": "scan.pdf"})
target = json.loads(target)
boundary = uuid.uuid4().hex
parts = []
for k, v in target["fields"].items():
    parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode())
parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="scan.pdf"\r\n'
             f'Content-Type: application/pdf\r\n\r\n'.encode() + pdf + b"\r\n")
parts.append(f"--{boundary}--\r\n".encode())
before_mb = peak_mb()
_, headers, _ = call("POST", target["signed_upload_url"], b"".join(parts),
                     {"Content-Type": f"multipart/form-data; boundary={boundary}"}, raw=True)
start = time.monotonic()
_, _, created = call("POST", "/audio/convert-url", {"url": headers["Location"]})
item_id = json.loads(created)["audioConversion"]["id"]

first_preview = complete = None
status = ""
while time.monotonic() - start < 600:
    _, _, body = call("GET", f"/audio/{item_id}")
    item = json.loads(body)["data"]
    status = item["status"]
    chapters = item["audioConversion"].get("chapters") or {}
    children = chapters.get("children") or []
    if first_preview is None and children and children[0]["audio_preview_url_status"] == "complete":
        first_preview = time.monotonic() - start
    if status in ("complete", "Error"):
        complete = time.monotonic() - start
        break
    time.sleep(0.1)

def walk(nodes):
    for c in nodes:
        yield c
        yield from walk(c.get("children") or [])


flat = list(walk((item["audioConversion"].get("chapters") or {}).get("children") or []))
words = sum(c.get("word_count", 0) for c in flat)
fmt = lambda v: "-" if v is None else f"{v:.1f}"
reason = ""
if status == "Error":
    _, _, q = call("GET", "/audio/getProcessingQueue")
    reason = next((f" ({e.get('error_reason', '')})" for e in json.loads(q)["processingQueue"]
                   if e["id"] == item_id), "")
print(f"status={status}{reason} chapters={len(flat)} words={words} first_preview_s={fmt(first_preview)} "
      f"complete_s={fmt(complete)} peak_rss_mb={peak_mb():.0f} (idle before: {before_mb:.0f})")
