#!/usr/bin/env python3
"""Fetches every article of one newsgroup from an NNTP server on 127.0.0.1.

Usage: nntp_fetch.py PORT GROUP OUTFILE
Writes the server's raw replies (status lines, headers, bodies, terminating
dots) to OUTFILE, byte for byte, so the test can check them."""
import socket
import sys
import time


def main():
    port, group, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sock = None
    for _ in range(200):  # the server needs a moment to listen
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=30)
            break
        except OSError:
            time.sleep(0.05)
    if sock is None:
        sys.exit("no NNTP server on port %d" % port)
    f = sock.makefile("rwb")
    with open(out, "wb") as o:
        def command(text):
            f.write(text.encode("ascii") + b"\r\n")
            f.flush()
            reply = f.readline()
            o.write(reply)
            return reply

        o.write(f.readline())
        reply = command("GROUP " + group)
        fields = reply.split()
        if not reply.startswith(b"211") or len(fields) < 4:
            sys.exit("GROUP failed: %r" % reply)
        for number in range(int(fields[2]), int(fields[3]) + 1):
            if not command("ARTICLE %d" % number).startswith(b"220"):
                continue
            while True:
                line = f.readline()
                o.write(line)
                if line in (b".\r\n", b""):
                    break
        command("QUIT")


if __name__ == "__main__":
    main()
