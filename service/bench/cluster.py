"""Drives two sonvera-service instances behind nginx (started by cluster.sh):
conversions per minute with one instance and with two, then the fault run:
20 documents uploaded, one instance killed with SIGKILL mid-conversion, a
listener streaming through the balancer all the while. Prints figures and
the checks' results; exits non-zero when a check fails."""
import json
import os
import re
import signal
import sys
import threading
import time
import urllib.error
import urllib.request
import uuid

ORIGIN, EMAIL, PASSWORD = sys.argv[1], sys.argv[2], sys.argv[3]
START_SECOND = sys.argv[4]  # a command that starts the second instance
PID_A, LOG_A = int(sys.argv[5]), sys.argv[6]
failures = []


def call(method, path, body=None, token=None, headers=None, raw=None):
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    req = urllib.request.Request(ORIGIN + path if path.startswith("/") else path, data=data,
                                 method=method)
    if body is not None:
        req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", token)
    for k, v in (headers or {}).items():
        req.add_header(k, v)
    with urllib.request.urlopen(req, timeout=30) as r:
        return r.status, dict(r.headers), r.read()


def document(n):
    chapters = []
    for c in range(4):
        words = " ".join(f"Sentence {s} of part {c} in document {n} says a few plain words."
                         for s in range(12))
        chapters.append(f"# Part {c + 1}\n\n{words}\n")
    return "\n".join(chapters).encode()


def upload(token, n):
    _, _, body = call("POST", "/pdf/get-upload-url", {"filename": f"doc{n}.txt"}, token)
    target = json.loads(body)
    boundary = uuid.uuid4().hex
    parts = []
    for k, v in target["fields"].items():
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{k}"\r\n\r\n{v}\r\n'.encode())
    parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="file"; filename="doc{n}.txt"\r\n'
                 f'Content-Type: text/plain\r\n\r\n'.encode() + document(n) + b"\r\n")
    parts.append(f"--{boundary}--\r\n".encode())
    _, headers, _ = call("POST", target["signed_upload_url"], raw=b"".join(parts),
                         headers={"Content-Type": f"multipart/form-data; boundary={boundary}"})
    _, _, body = call("POST", "/audio/convert-url", {"url": headers["Location"]}, token)
    return json.loads(body)["audioConversion"]["id"]


def flat(chapters):
    for c in chapters or []:
        yield c
        yield from flat(c.get("children"))


def chapters_of(item):
    return list(flat((item["audioConversion"]["chapters"] or {}).get("children")))


def items(token):
    _, _, body = call("GET", "/audio/", token=token)
    return json.loads(body)["data"]


def queue(token):
    _, _, body = call("GET", "/audio/getProcessingQueue", token=token)
    return json.loads(body)["processingQueue"]


def wait_all_complete(token, ids, deadline_s):
    end = time.time() + deadline_s
    while time.time() < end:
        try:
            q = {i["id"]: i["status"] for i in queue(token)}
        except (urllib.error.URLError, ConnectionError):
            time.sleep(0.5)
            continue
        pending = [i for i in ids if i in q]
        if not pending:
            return True
        time.sleep(0.5)
    return False


def convert_batch(token, n, label):
    start = time.time()
    ids = [upload(token, 1000 * len(label) + i) for i in range(n)]
    ok = wait_all_complete(token, ids, 600)
    minutes = (time.time() - start) / 60
    print(f"{label}: {n} conversions in {minutes * 60:.1f} s: {n / minutes:.1f} per minute")
    if not ok:
        failures.append(f"{label}: not every conversion finished")
    return n / minutes


_, _, body = call("POST", "/user/login", {"email": EMAIL, "password": PASSWORD})
token = json.loads(body)["Authorization"]

batch = int(os.environ.get("CLUSTER_DOCS", "8"))
one = convert_batch(token, batch, "one instance")
if os.system(START_SECOND) != 0:
    failures.append("the second instance did not start")
two = convert_batch(token, batch, "two instances")
print(f"two instances / one: {two / one:.2f}x conversions per minute")

# Polls answered by either instance: an unchanged list is a 304 from both.
_, headers, _ = call("GET", "/audio/", token=token)
etag = headers.get("ETag")
answers = []
for _ in range(6):
    try:
        call("GET", "/audio/", token=token, headers={"If-None-Match": etag})
        answers.append(200)
    except urllib.error.HTTPError as e:
        answers.append(e.code)
print(f"unchanged list polled 6 times through the balancer: {answers}")
if any(a != 304 for a in answers):
    failures.append("the instances disagree on the list's ETag")

# A listener keeps streaming a finished chapter through the balancer.
listened = {"ok": 0, "failed": 0}
stop_listening = threading.Event()
chapter_url = chapters_of(items(token)[0])[0]["audio_url"]


def listen():
    offset = 0
    while not stop_listening.is_set():
        try:
            call("GET", chapter_url, headers={"Range": f"bytes={offset}-{offset + 16383}"})
            listened["ok"] += 1
            offset = (offset + 16384) % 65536
        except Exception:  # noqa: BLE001 - any failure is what is counted
            listened["failed"] += 1
        time.sleep(0.05)


listener = threading.Thread(target=listen)
listener.start()
ids = [upload(token, 5000 + i) for i in range(20)]
# Kill the first instance while it is converting.
deadline = time.time() + 120
killed = False
while time.time() < deadline and not killed:
    with open(LOG_A) as f:
        mine = set(re.findall(r"job (\w+): downloadedPDF", f.read()))
    if mine & set(ids):
        os.kill(PID_A, signal.SIGKILL)
        killed = True
        print(f"killed the first instance while it converted {len(mine & set(ids))} of the 20")
    time.sleep(0.2)
if not killed:
    failures.append("the first instance took none of the 20 jobs")
t0 = time.time()
if not wait_all_complete(token, ids, 600):
    failures.append("not every one of the 20 conversions finished")
print(f"the 20 finished {time.time() - t0:.1f} s after the kill")
stop_listening.set()
listener.join()
print(f"listener: {listened['ok']} range requests answered, {listened['failed']} failed")
if listened["failed"]:
    failures.append("the listener noticed the kill")

library = {i["audioConversionID"]: i for i in items(token)}
for i in ids:
    it = library.get(i)
    if not it:
        failures.append(f"{i} is not in the library")
        continue
    chapter_ids = [c["chapter_id"] for c in chapters_of(it)]
    if not chapter_ids or len(chapter_ids) != len(set(chapter_ids)):
        failures.append(f"{i} has chapters {chapter_ids}")
    if any(c["audio_url_status"] != "complete" for c in chapters_of(it)):
        failures.append(f"{i} has chapters left unnarrated")
print("checks:", "passed" if not failures else "; ".join(failures))
sys.exit(1 if failures else 0)
