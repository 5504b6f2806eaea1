#!/usr/bin/python3
"""Reliability of Orsalind's mail queue, measured by hand (not part of ctest):

  bench/mail_reliability.py [BUILD_DIR] [--trials 50] [--mails 100]

With the SMTP server stopped, a sender pushes MAILS oscillograms to the module while kelmar-host is killed
(SIGKILL) and restarted at random moments; each oscillogram is sent again until the module acknowledges that it
is stored and queued. Then the server (slowed to 0.1 s a mail) starts and the host is killed and restarted at random
moments while it sends. Rounds of both phases repeat until there were TRIALS kills in each phase.
At the end the host runs until its queue is empty. Every acknowledged oscillogram must arrive; duplicates are
counted: a mail the server accepted just before a kill is sent again after the restart (at-least-once), and an
oscillogram queued just before a kill whose acknowledgement was lost is sent again by the sender."""
import argparse
import os
import random
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
FIXTURES = os.path.join(SOURCE, "tests", "fixtures", "mailnotify")
PYTHON = "/usr/bin/python3"

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default=os.path.join(SOURCE, "build", "release"))
parser.add_argument("--trials", type=int, default=50, help="kills while writing and, again, while sending")
parser.add_argument("--mails", type=int, default=100)
parser.add_argument("--seed", type=int, default=1)
args = parser.parse_args()
random.seed(args.seed)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


work = tempfile.mkdtemp(prefix="orsalind-reliability-")
root = os.path.join(work, "root")
for d in ("mnt/mtd/bin", "mnt/mtd/lib", "mnt/user", "tmp"):
    os.makedirs(os.path.join(root, d), exist_ok=True)
for f in ("mnt/mtd/bin/7za", "mnt/mtd/lib/libcurl.so"):
    open(os.path.join(root, f), "w").close()
smtp_port = free_port()
osc_port = free_port()
scenario = os.path.join(work, "run.ksc")
with open(scenario, "w") as f:
    f.write("""module mailnotify
clock real
env ORSALIND_ROOT "%s"
env ORSALIND_TIME_SCALE "100"
bag 1 "char[32] id, cp1251[64] name, u16 before, u16 after, u16 port"
  "PS_1", "PS", 10, 20, %d
end
bag 2 "char[64] host, u16 port, char[64] sender, char[64] user, char[64] password, u8 noauth, u8 ssl, u32 link, u32 ignored"
  "127.0.0.1", %d, "orsalind@test.local", "-", "-", 1, 0, 0, 0
end
bag 3 "char[128] address, u8 disabled"
  "a@test.local", 0
end
start
pause 3600000
""" % (root, osc_port, smtp_port))

host_cmd = [os.path.join(args.build, "platform/kelmar/kelmar-host"), "--module-dir",
            os.path.join(args.build, "modules"), scenario]
host = None


def start_host():
    global host
    host = subprocess.Popen(host_cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def kill_host():
    global host
    if host:
        host.send_signal(signal.SIGKILL)
        host.wait()
        host = None


# ---- the sender: one oscillogram at a time until acknowledged ----
acked = set()
resent_after_lost_answer = [0]
sender_done = threading.Event()
payload = bytes(random.getrandbits(8) for _ in range(4000))


def frame(body):
    return struct.pack("<I", len(body) + 4) + body


def recv_exact(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


def read_frame(s):
    (length,) = struct.unpack("<I", recv_exact(s, 4))
    return recv_exact(s, length - 4)


def sender(round_no):
    i = 0
    s = None
    waiting_for_stored = False
    while i < args.mails:
        try:
            if s is None:
                s = socket.create_connection(("127.0.0.1", osc_port), timeout=5)
                read_frame(s)
            name = ("m%02d-%03d" % (round_no, i)).encode()
            s.sendall(frame(struct.pack("<BBIII", 2, 1, 1741167780 + i, 0, len(name)) + name + b"\0"))
            if read_frame(s) != b"\x11":
                raise OSError("refused")
            body = frame(struct.pack("<Ii", len(payload), 1) + b"x\0")
            for k in range(0, len(payload), 1000):
                body += frame(payload[k:k + 1000])
            s.sendall(body)
            waiting_for_stored = True
            answer = read_frame(s)
            waiting_for_stored = False
            if answer == b"\x11":
                acked.add(name.decode())
                i += 1
            else:
                raise OSError("not stored")
        except OSError:
            if s:
                s.close()
            s = None
            if waiting_for_stored:
                resent_after_lost_answer[0] += 1  # the kill may have come after the mail was queued
            waiting_for_stored = False
            time.sleep(0.02)
    if s:
        s.close()
    sender_done.set()


def received():
    names = []
    out = os.path.join(work, "server", "mails")
    if not os.path.isdir(out):
        return names
    for n in sorted(os.listdir(out)):
        if n.endswith(".eml"):
            text = open(os.path.join(out, n), "rb").read()
            marker = b"\xee\xf1\xf6\xe8\xeb\xeb\xee\xe3\xf0\xe0\xec\xec\xfb =  "  # "осциллограммы =  " in cp1251
            at = text.find(marker)
            if at >= 0:
                names.append(text[at + len(marker):at + len(marker) + 7].decode())
    return names


def queue_size():
    q = os.path.join(root, "mnt/user/EmailNotify/emailsToBeSent/0")
    return len([n for n in os.listdir(q) if n.endswith(".eml")]) if os.path.isdir(q) else 0


trials = {"writing": 0, "sending": 0}
server_dir = os.path.join(work, "server")
round_no = 0
queued_beyond_acked = 0
while trials["writing"] < args.trials or trials["sending"] < args.trials:
    # Phase 1: the server is down; kills while oscillograms are received and queued.
    sender_done.clear()
    before = queue_size()
    acked_before = len(acked)
    threading.Thread(target=sender, args=(round_no,), daemon=True).start()
    while not sender_done.is_set():
        start_host()
        time.sleep(random.uniform(0.02, 0.4))
        kill_host()
        trials["writing"] += 1
    queued_beyond_acked += queue_size() - before - (len(acked) - acked_before)
    print("round %d: %d acknowledged in all, %d in the queue, %d kills while writing" %
          (round_no, len(acked), queue_size(), trials["writing"]), flush=True)
    # Phase 2: the server returns; kills while the queue is sent.
    port_file = os.path.join(work, "server.port")
    if os.path.exists(port_file):
        os.remove(port_file)
    server = subprocess.Popen([PYTHON, os.path.join(FIXTURES, "smtp_server.py"), "--out",
                               os.path.join(server_dir, "mails"), "--port-file", port_file, "--port", str(smtp_port), "--delay", "0.1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(port_file):
        time.sleep(0.05)
    while queue_size() > 0:
        start_host()
        time.sleep(random.uniform(0.3, 1.2))
        kill_host()
        trials["sending"] += 1
    server.send_signal(signal.SIGTERM)
    server.wait()
    round_no += 1
# The last run: the host runs until its queue is empty.
server = subprocess.Popen([PYTHON, os.path.join(FIXTURES, "smtp_server.py"), "--out", os.path.join(server_dir, "mails"),
                           "--port-file", os.path.join(work, "server.port2"), "--port", str(smtp_port)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
start_host()
deadline = time.time() + 60
while queue_size() > 0 and time.time() < deadline:
    time.sleep(0.2)
time.sleep(1)
kill_host()
server.send_signal(signal.SIGTERM)
server.wait()

names = received()
unique = set(names)
lost = sorted(n for n in acked if n not in unique)
print("kills: %d while writing, %d while sending" % (trials["writing"], trials["sending"]))
print("acknowledged: %d, received: %d mails, %d distinct" % (len(acked), len(names), len(unique)))
print("lost: %d %s" % (len(lost), lost[:10]))
print("duplicates: %d; queued beyond the acknowledged (answer lost in a kill, sent again): %d; sender resends "
      "after a kill while waiting for the answer: %d" % (len(names) - len(unique), queued_beyond_acked,
                                                        resent_after_lost_answer[0]))
print("duplicates from sending (accepted by the server, killed before the mail was removed): %d" %
      (len(names) - len(unique) - queued_beyond_acked))
print("left in the queue: %d" % queue_size())
print("work folder: %s" % work)
sys.exit(1 if lost else 0)
