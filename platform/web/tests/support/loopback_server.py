#!/usr/bin/env python3
"""A loopback HTTP(S) server for the tests: prints its port, then serves.

  /files/<path>        a file below --root (404 when missing)
  /status/<code>       that status with the body "page <code>"
  /redirect?to=<url>   302 to the location
  /echo                the request line, headers and body back as text (any method)
  /endless[/...]       a body that never ends, without a length (for aborts and caps)
  /huge[/...]          a body that never ends, declared a terabyte long
  /drip[/...]          a body declared a megabyte long that comes at 2 bytes a second
  /failing/<code>[/...] that status with a body that never ends, without a length
"""
import argparse
import os
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path.startswith("/files/"):
            path = os.path.join(self.server.root, urllib.parse.unquote(url.path[len("/files/"):]))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    return self.reply(200, f.read(), [("Content-Type", "application/octet-stream")])
            return self.reply(404, b"<html><body>Not found</body></html>")
        if url.path.startswith("/status/"):
            code = int(url.path[len("/status/"):])
            return self.reply(code, b"page %d" % code)
        if url.path == "/redirect":
            to = urllib.parse.parse_qs(url.query)["to"][0]
            return self.reply(302, b"", [("Location", to)])
        if url.path == "/echo":
            text = "%s %s %s\n" % (self.command, self.path, self.request_version)
            text += "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            return self.reply(200, text.encode() + b"\n" + body, [("X-Echo", "yes")])
        stream = url.path.split("/")[1]
        if stream in ("endless", "huge", "drip", "failing"):
            self.send_response(int(url.path.split("/")[2]) if stream == "failing" else 200)
            self.send_header("Connection", "close")
            if stream in ("huge", "drip"):
                self.send_header("Content-Length", str(1 << 40 if stream == "huge" else 1 << 20))
            self.end_headers()
            try:
                while True:
                    if stream == "drip":
                        self.wfile.write(b"x")
                        self.wfile.flush()
                        time.sleep(0.5)
                    else:
                        self.wfile.write(b"x" * 65536)
                        self.wfile.flush()
            except OSError:
                return
        return self.reply(404, b"unknown")

    do_GET = do_POST = do_PUT = do_HEAD = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = args.root
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    # Ends with its input: the test closes it, or dies.
    import threading
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
