#!/usr/bin/env python3
"""Hostile requests against a running service, then its resident memory.

Usage: load_hostile.py PORT TOKEN PID
Sends, in rounds: JSON nested deep, bodies over the limit by length and
chunked, unparsable lengths, an unreadable request line and a request hidden
in a body the service does not read (answers per connection, and how soon
it closes), too many and too large headers, thousands of
overlapping ranges, 70 connections dripping header bytes, 200 parallel
sign-ins, and an e-book whose spine names one large page many times. Prints
each round's answers and the service's VmHWM / VmRSS after it (from /proc).
"""
import io
import json
import socket
import sys
import threading
import time
import urllib.request
import zipfile

PORT, TOKEN, PID = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])


def memory():
    fields = {}
    with open(f"/proc/{PID}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmHWM", "VmRSS"):
                fields[key] = int(value.split()[0]) // 1024
    return f"VmHWM {fields['VmHWM']} MB, VmRSS {fields['VmRSS']} MB"


def exchange(raw, timeout=60):
    """Sends raw bytes (or a list of pieces, which may repeat one object) on a
    new connection; returns the answer's status (0: none)."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=timeout)
    try:
        for piece in [raw] if isinstance(raw, bytes) else raw:
            try:
                s.sendall(piece)
            except (BrokenPipeError, ConnectionResetError):
                break  # the service answered early and closed
        data = b""
        while b"\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
        return int(data.split(b" ")[1]) if data.startswith(b"HTTP/1.1 ") else 0
    except (OSError, ValueError):
        return 0
    finally:
        s.close()


def head(method, path, extra=""):
    return (f"{method} {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            f"Authorization: {TOKEN}\r\n{extra}").encode()


def post(path, body, extra=""):
    return head("POST", path, f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n{extra}\r\n") + body


MB = b"n" * (1 << 20)


def chunked(path, size):
    start = head("POST", path, "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
    return [start] + [b"100000\r\n" + MB + b"\r\n"] * (size >> 20) + [b"0\r\n\r\n"]


def api(method, path, body=None, content_type="application/json"):
    req = urllib.request.Request(f"http://127.0.0.1:{PORT}{path}", method=method, data=body,
                                 headers={"Authorization": TOKEN, "Content-Type": content_type})
    with urllib.request.urlopen(req, timeout=60) as r:
        return r.status, r.headers, r.read()


def in_parallel(n, fn):
    results = [None] * n
    threads = [threading.Thread(target=lambda i=i: results.__setitem__(i, fn(i))) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def summary(statuses):
    counts = {}
    for s in statuses:
        counts[s] = counts.get(s, 0) + 1
    return ", ".join(f"{k}: {v}" for k, v in sorted(counts.items()))


def report(name, statuses):
    print(f"{name:<48} {summary(statuses):<24} {memory()}", flush=True)


def epub_bomb():
    paragraph = b"<p>" + b"word " * 1000 + b"</p>\n"
    page = b"<html><body>" + paragraph * (60 * 1000 * 1000 // len(paragraph)) + b"</body></html>"  # 60 MB
    spine = "".join('<itemref idref="p"/>' for _ in range(10))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("mimetype", "application/epub+zip")
        z.writestr("META-INF/container.xml",
                   '<container><rootfiles><rootfile full-path="c.opf"/></rootfiles></container>')
        z.writestr("c.opf", f'<package><manifest><item id="p" href="p.xhtml"/></manifest>'
                            f'<spine>{spine}</spine></package>')
        z.writestr("p.xhtml", page)
    return buf.getvalue()


def upload_and_convert(name, data):
    _, _, body = api("POST", "/pdf/get-upload-url", json.dumps({"filename": name}).encode())
    target = json.loads(body)
    boundary = "sonvera-bench-boundary"
    parts = []
    for k, v in target["fields"].items():
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode())
    parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="{name}"\r\n'
                 f"Content-Type: application/epub+zip\r\n\r\n".encode() + data + b"\r\n")
    parts.append(f"--{boundary}--\r\n".encode())
    _, headers, _ = api("POST", "/storage/upload", b"".join(parts), f"multipart/form-data; boundary={boundary}")
    _, _, body = api("POST", "/audio/convert-url", json.dumps({"url": headers["Location"]}).encode())
    item_id = json.loads(body)["audioConversion"]["id"]
    for _ in range(600):
        _, _, body = api("GET", "/audio/getProcessingQueue")
        entry = next((e for e in json.loads(body)["processingQueue"] if e["id"] == item_id), None)
        if entry is None:
            return {"status": "complete"}
        if entry["status"].lower() == "error":
            return entry
        time.sleep(0.5)
    return {"status": "still running"}


def until_closed(raw):
    """Sends raw bytes and reads until the service closes: (answers, seconds)."""
    s = socket.create_connection(("127.0.0.1", PORT), timeout=30)
    start = time.time()
    data = b""
    try:
        s.sendall(raw)
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    finally:
        s.close()
    return data.count(b"HTTP/1.1 "), time.time() - start


def report_closing(name, results):
    answers = [a for a, _ in results]
    slowest = max(t for _, t in results)
    print(f"{name:<48} {summary(answers) + ' answers':<24} {memory()}, closed within {slowest:.1f} s",
          flush=True)


def drips(n, seconds):
    socks = []
    for _ in range(n):
        s = socket.create_connection(("127.0.0.1", PORT))
        s.sendall(b"GET /health HTTP/1.1\r\n")
        socks.append(s)
    health = []
    end = time.time() + seconds
    while time.time() < end:
        for s in socks:
            try:
                s.send(b"X: 1\r\n")
            except OSError:
                pass
        health.append(exchange(b"GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", timeout=5))
        time.sleep(0.5)
    for s in socks:
        s.close()
    return health


def main():
    print(f"{'round':<48} {'answers':<24} memory after it")
    report("start", [])
    deep = b'{"data":{"x":' + b"[" * 100000 + b"]" * 100000 + b"}}"
    report("JSON nested 100,000 deep x20", in_parallel(20, lambda i: exchange(post("/user/post-cancel-survey", deep))))
    big = json.dumps({"notes": [{"audio_conversion_id": "x", "body": "n" * (9 << 20)}]}).encode()
    report("9 MB JSON body by length x8", in_parallel(8, lambda i: exchange(post("/notes/upsert-many", big))))
    report("200 MB JSON body chunked x4", in_parallel(4, lambda i: exchange(chunked("/notes/upsert-many", 200 << 20))))
    bad_length = head("POST", "/notes/upsert-many", "Content-Length: 99999999999999999999999\r\n\r\n") + b"{}"
    report("unparsable Content-Length x50", in_parallel(50, lambda i: exchange(bad_length)))
    report_closing("unreadable request line x20",
                   in_parallel(20, lambda i: until_closed(b"\x00\xff garbage\r\n\r\n")))
    inner = b"GET /health HTTP/1.1\r\nHost: x\r\n\r\n"
    smuggled = (b"OPTIONS /health HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % len(inner) +
                inner)
    report_closing("a request hidden in an unread body x20", in_parallel(20, lambda i: until_closed(smuggled)))
    many = "".join(f"X-H{i}: 1\r\n" for i in range(200000))  # a few MB of header lines
    report("200,000 header lines x4", in_parallel(4, lambda i: exchange(head("GET", "/health", many + "\r\n"))))
    huge = [head("GET", "/health", "X-L: ")] + [MB] * 50 + [b"\r\n\r\n"]  # one 50 MB header
    report("one 50 MB header x4", in_parallel(4, lambda i: exchange(huge)))
    report("70 dripping connections, /health meanwhile", drips(70, 12))
    ranges = "Range: bytes=0-" + "".join(f",{i}-" for i in range(1, 2600)) + "\r\n"
    status, _, body = api("GET", "/audio/")
    first = json.loads(body)["data"][0] if status == 200 else None
    if first and first.get("audioURL"):
        path = first["audioURL"][first["audioURL"].index("/media/"):]
        report("2,600 overlapping ranges x20",
               in_parallel(20, lambda i: exchange(head("GET", path, ranges + "\r\n"))))
    login = json.dumps({"email": "nobody@example.org", "password": "not-a-password"}).encode()
    report("200 parallel sign-ins", in_parallel(200, lambda i: exchange(post("/user/login", login))))
    entry = upload_and_convert("bomb.epub", epub_bomb())
    report(f"EPUB naming a 60 MB page 10x: {entry['status']}", [])
    if entry.get("error_reason"):
        print(f"  reason: {entry['error_reason']}")
    print(f"end of battery: {memory()} (goal: VmHWM <= 1024 MB)")


main()
