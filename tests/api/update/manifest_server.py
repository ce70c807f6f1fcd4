"""A manifest server for the update-check tests: HTTPS on a free loopback
port, serving the files of a folder; /hang accepts and never answers.
Arguments: folder, certificate, key, file to write the port to."""
import http.server
import os
import ssl
import sys
import threading

folder, certificate, key, port_file = sys.argv[1:5]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def do_GET(self):
        if self.path == "/hang":
            threading.Event().wait()
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(f"{self.path} {self.headers.get('User-Agent')} {self.headers.get('Accept')}\n")
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
