#!/usr/bin/env python3
"""A content server that fails: an HTTP proxy in front of `pixelgem-tool serve` that answers a
share of the requests with a fault instead of the real answer. The server itself is not changed.

    flaky_proxy.py --upstream http://127.0.0.1:8642 [--port 0] [--rate 0.5] [--delay 15]
                   [--faults drop,delay,truncate,500,type] [--seed N] [--log FILE]

Faults, picked at random (seeded) for a share `--rate` of the requests:
  drop      the connection is closed without an answer
  delay     the answer comes `--delay` seconds late (past the game's request time-out)
  truncate  the headers promise the whole body, half of it comes, the connection closes
  500       "500 Internal Server Error" with a short HTML body
  type      200 with a body of the wrong kind: a picture for a document, a document for a
            picture, HTML for both
Prints "listening PORT" when ready; every request is logged as "PATH FAULT STATUS" (FAULT "ok"
for a passed request). SIGUSR1 toggles the faults off and on (the end of a run checks the library
recovers against a healthy server).
"""
import argparse
import http.client
import http.server
import random
import signal
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

FAULTS = ["drop", "delay", "truncate", "500", "type"]

PNG_BYTES = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x06\x00\x00\x00"
             b"\x1f\xf3\xffa\x00\x00\x00\x0cIDATx\x9cc`\x18\x05\x00\x00\x10\x00\x01\x00\x00\x00\x00IEND\xaeB`\x82")
HTML_BYTES = b"<!DOCTYPE html><html><head><title>Sign in</title></head><body>Captive portal</body></html>"
JSON_BYTES = b'{"servers":["http://127.0.0.1:1/"],"Pages":[{"Id":1,"Timestamp":1}],"version":3}'


class Proxy(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_handler(options, state):
    upstream = urllib.parse.urlsplit(options.upstream)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def note(self, fault, status):
            with state["lock"]:
                state["counts"][fault] = state["counts"].get(fault, 0) + 1
                if state["log"]:
                    state["log"].write("%s %s %s\n" % (self.path, fault, status))
                    state["log"].flush()

        def fetch(self):
            conn = http.client.HTTPConnection(upstream.hostname, upstream.port or 80, timeout=30)
            headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
            conn.request("GET", self.path, headers=headers)
            response = conn.getresponse()
            body = response.read()
            conn.close()
            return response.status, response.reason, response.getheaders(), body

        def send(self, status, reason, headers, body, length=None):
            self.send_response_only(status, reason)
            for k, v in headers:
                if k.lower() not in ("content-length", "connection", "transfer-encoding"):
                    self.send_header(k, v)
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def do_GET(self):
            with state["lock"]:
                faulty = state["on"] and state["rng"].random() < options.rate
                fault = state["rng"].choice(options.faults) if faulty else "ok"
            try:
                if fault == "drop":
                    self.note(fault, "-")
                    self.connection.shutdown(socket.SHUT_RDWR)
                    self.close_connection = True
                    return
                if fault == "500":
                    self.note(fault, 500)
                    self.send(500, "Internal Server Error", [("Content-Type", "text/html")],
                              b"<html><body>Internal Server Error</body></html>")
                    return
                if fault == "type":
                    path = self.path.split("?")[0]
                    body = JSON_BYTES if path.endswith(".png") else (PNG_BYTES if path.endswith(".json") else HTML_BYTES)
                    if state["rng"].random() < 0.5:
                        body = HTML_BYTES
                    self.note(fault, 200)
                    self.send(200, "OK", [("Content-Type", "text/html; charset=utf-8")], body)
                    return
                if fault == "delay":
                    time.sleep(options.delay)
                status, reason, headers, body = self.fetch()
                if fault == "truncate" and len(body) > 1:
                    self.note(fault, status)
                    self.send(status, reason, headers, body[: len(body) // 2], length=len(body))
                    return
                self.note(fault, status)
                self.send(status, reason, headers, body)
            except (BrokenPipeError, ConnectionResetError, OSError):
                self.close_connection = True

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--upstream", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--rate", type=float, default=0.5)
    parser.add_argument("--delay", type=float, default=15)
    parser.add_argument("--faults", default=",".join(FAULTS))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--log", default=None)
    options = parser.parse_args()
    options.faults = [f for f in options.faults.split(",") if f]
    for f in options.faults:
        if f not in FAULTS:
            parser.error("unknown fault %s" % f)
    state = {"lock": threading.Lock(), "rng": random.Random(options.seed), "counts": {}, "on": True,
             "log": open(options.log, "a") if options.log else None}

    def toggle(*_):
        with state["lock"]:
            state["on"] = not state["on"]
    signal.signal(signal.SIGUSR1, toggle)

    def stop(*_):
        with state["lock"]:
            print("requests: " + ", ".join("%s %d" % kv for kv in sorted(state["counts"].items())), flush=True)
        sys.exit(0)
    signal.signal(signal.SIGTERM, stop)

    server = Proxy(("127.0.0.1", options.port), make_handler(options, state))
    print("listening %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
