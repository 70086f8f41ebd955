#!/usr/bin/env python3
"""A local XYZ tile server for trying the app by hand and for the tests' nginx to proxy to:
generated PNG tiles, one colour per tile with its border drawn darker, answered after a chosen
latency over HTTP/1.1 with keep-alive, with ETag and Last-Modified (If-None-Match answers 304).

  python3 tests/support/tile_server.py --port 8080 --latency 1500 --bad 6/14/27
  build/bin/zorvik5 --tile-url 'http://127.0.0.1:8080/{z}/{x}/{y}.png'

GET /_set?status=503&retry_after=5&latency=200&max_age=0 changes how tiles are answered from
then on (any of the four; status 200 serves tiles again, retry_after= drops the header,
max_age=no-cache asks for a check every time).
Listens on 127.0.0.1 only; --port 0 picks a free port, printed on standard error.
"""

import argparse
import colorsys
import re
import struct
import sys
import time
import zlib
from urllib.parse import parse_qs, urlsplit
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TILE = 256
PATH = re.compile(r"^/(\d+)/(-?\d+)/(\d+)\.png$")
LAST_MODIFIED = "Wed, 01 Dec 2026 00:00:00 GMT"
REASONS = {200: "OK", 404: "Not Found", 410: "Gone", 429: "Too Many Requests",
           500: "Internal Server Error", 502: "Bad Gateway", 503: "Service Unavailable"}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
            + chunk(b"IEND", b""))


def tile_png(z, x, y):
    hue = ((x * 47 + y * 101 + z * 173) % 360) / 360.0
    fill = bytes(round(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.35, 0.95))
    edge = bytes(round(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.8, 0.55))
    border = edge * TILE
    middle = edge * 4 + fill * (TILE - 8) + edge * 4
    rows = [border] * 4 + [middle] * (TILE - 8) + [border] * 4
    return png(TILE, TILE, rows)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # the app opens several connections at once


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/_set?"):
            return self.configure(parse_qs(urlsplit(self.path).query, keep_blank_values=True))
        match = PATH.match(self.path)
        if not match:
            return self.answer(404, b"not found", "text/plain")
        z, x, y = (int(v) for v in match.groups())
        time.sleep(self.server.latency / 1000.0)
        if self.server.status != 200:
            extra = {} if self.server.retry_after is None else {"Retry-After": self.server.retry_after}
            return self.answer(self.server.status, b"busy", "text/plain", extra)
        if f"{z}/{x}/{y}" in self.server.bad:
            return self.answer(200, b"<html>not a tile</html>", "image/png")
        etag = f'"{z}-{x}-{y}"'
        validators = {"ETag": etag, "Last-Modified": LAST_MODIFIED}
        if self.headers.get("If-None-Match") == etag:
            return self.answer(304, b"", None, validators)
        self.answer(200, tile_png(z, x, y), "image/png", validators)

    def configure(self, query):
        server = self.server
        if "status" in query:
            server.status = int(query["status"][0])
        if "retry_after" in query:
            server.retry_after = query["retry_after"][0] or None
        if "latency" in query:
            server.latency = int(query["latency"][0])
        if "max_age" in query:
            server.max_age = query["max_age"][0]
        self.answer(200, b"ok", "text/plain")

    def answer(self, status, body, kind, extra=None):
        self.send_response(status, REASONS.get(status))
        if kind:
            self.send_header("Content-Type", kind)
        if status != 304:
            self.send_header("Content-Length", str(len(body)))
        age = str(self.server.max_age)
        self.send_header("Cache-Control", f"max-age={age}" if age.isdigit() else age)
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if status != 304:
            self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--latency", type=int, default=0, help="milliseconds before each answer")
    parser.add_argument("--bad", action="append", default=[], metavar="Z/X/Y",
                        help="answer this tile with a body that is not an image (repeatable)")
    parser.add_argument("--max-age", type=int, default=86400, help="Cache-Control max-age")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.latency, server.bad, server.max_age = args.latency, set(args.bad), args.max_age
    server.status, server.retry_after = 200, None
    print(f"serving tiles on http://127.0.0.1:{server.server_port}/{{z}}/{{x}}/{{y}}.png",
          file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
