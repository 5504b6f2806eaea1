#!/usr/bin/python3
"""Archive answers per second from Tessaly to a local client, against the raw loopback throughput of the same bytes.

  bench/tessaly_answers.py [build/release]

Tessaly runs in kelmar-host with a full analog archive of 65535 records; the client drains it with full answers
(2978 records, 65530 bytes each) in three rounds, then asks for empty answers (request and answer latency). The baseline is a plain Python server on loopback that answers
each 10-byte request with the same number of bytes.
"""
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "tessaly"))
import tessaly_client as tc  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
SECONDS = 3.0


def full_rate(port, rounds=3):
    """Full answers per second: a greeted client drains the archive; each round greets again (untimed), since a new
    client starts from the oldest record."""
    answers, size, elapsed = 0, 0, 0.0
    for _ in range(rounds):
        s, _ = tc.greet(port)
        started = time.monotonic()
        while True:
            answer = tc.request(s, 4, 2)
            if tc.answer_header(answer)[1] == 5:
                break
            answers += 1
            size += len(answer)
        elapsed += time.monotonic() - started
        s.close()
    return answers / elapsed, size / elapsed


def empty_rate(port):
    """Empty answers per second over SECONDS: request and answer latency through the readiness messages."""
    s, _ = tc.greet(port)
    while tc.answer_header(tc.request(s, 4, 2))[1] != 5:
        pass
    answers, started = 0, time.monotonic()
    while time.monotonic() - started < SECONDS:
        tc.request(s, 4, 2)
        answers += 1
    return answers / (time.monotonic() - started)


def raw_server(listener, answer_size):
    connection, _ = listener.accept()
    payload = bytes(answer_size)
    with connection:
        while True:
            request = tc.receive_exactly(connection, 10)
            if len(request) < 10:
                return
            connection.sendall(payload)


def raw_rate(answer_size):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    threading.Thread(target=raw_server, args=(listener, answer_size), daemon=True).start()
    s = socket.create_connection(listener.getsockname())
    answers, started = 0, time.monotonic()
    while time.monotonic() - started < SECONDS:
        s.sendall(struct.pack("<IBBI", 10, 3, 4, 2))
        tc.receive_exactly(s, answer_size)
        answers += 1
    s.close()
    return answers / (time.monotonic() - started)


def main():
    work = tempfile.mkdtemp()
    tc.HOST = os.path.join(build, "platform/kelmar/kelmar-host")
    tc.MODULE_DIR = os.path.join(build, "modules")
    tc.WORK = work
    tc.EVENTS[1] = (2, 4, 30, 65535, 1)
    tc.write_text_files(os.path.join(work, "DirArchive"))
    port = tc.free_port()
    steps = ["write A %d %d" % (3 + i % 2, i) for i in range(65535)] + ["pause 60000"]
    host = subprocess.Popen(["/usr/bin/stdbuf", "-oL", tc.HOST, "--module-dir", tc.MODULE_DIR,
                             tc.scenario(port, "0", steps)], stdout=subprocess.PIPE, text=True)
    for line in host.stdout:
        if "write A 4 65533 " in line:
            break
    threading.Thread(target=lambda: [None for _ in host.stdout], daemon=True).start()
    try:
        full, full_bytes = full_rate(port)
        empty = empty_rate(port)
    finally:
        host.kill()
        host.wait()
    raw_full = raw_rate(14 + 2978 * 22)
    raw_empty = raw_rate(14)
    print("full answers (65530 bytes): %.0f/s (%.1f MB/s), raw loopback %.0f/s: ratio %.2f"
          % (full, full_bytes / 1e6, raw_full, full / raw_full))
    print("empty answers (14 bytes):   %.0f/s, raw loopback %.0f/s: ratio %.2f" % (empty, raw_empty, empty / raw_empty))


if __name__ == "__main__":
    main()
