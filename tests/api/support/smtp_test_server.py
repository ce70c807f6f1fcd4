"""A real SMTP server on loopback for the e-mail tests, on aiosmtpd.

  smtp_test_server.py make-certs DIR
      writes a test CA (ca.pem) and a server certificate for 127.0.0.1 and
      localhost signed by it (server.pem, server.key) into DIR.
  smtp_test_server.py serve --spool DIR [--security none|starttls|ssl]
      [--certs DIR] [--user U --password P] [--refuse-login]
      [--behaviour normal|drop|silent|gated]
      prints "port N" once it listens, then serves until it is ended. Each
      message received is parsed with Python's own e-mail parser and written
      to the spool as JSON (envelope, decoded headers, every body part).
      drop: greets, then closes the connection at the first command.
      silent: accepts connections and never says a word.
      gated: prints "data" when a message arrives and takes it only once a
      line comes in on standard input.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import subprocess
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def make_certs(folder):
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Quilby Test CA")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def parsed(envelope):
    message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
    raw = email.message_from_bytes(envelope.original_content, policy=email.policy.compat32)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        parts.append({"type": part.get_content_type(), "charset": part.get_content_charset(),
                      "encoding": part.get("Content-Transfer-Encoding", ""), "content": part.get_content()})
    return {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "content_type": message.get_content_type(),
        "headers": {name: str(message[name]) for name in ("From", "To", "Subject", "Date", "Message-ID", "MIME-Version")
                    if message[name] is not None},
        "raw_headers": {name: raw[name] for name in ("From", "Subject") if raw[name] is not None},
        "parts": parts,
    }


class Spool:
    def __init__(self, folder, gate):
        self.folder = folder
        self.count = 0
        self.gate = gate

    async def handle_DATA(self, server, session, envelope):
        if self.gate is not None:
            print("data", flush=True)
            await self.gate.wait()
        self.count += 1
        name = os.path.join(self.folder, f"{self.count:04d}.json")
        with open(name + ".part", "w", encoding="utf-8") as out:
            json.dump(parsed(envelope), out, ensure_ascii=False)
        os.replace(name + ".part", name)
        return "250 OK"


def authenticator(user, password, refuse):
    def check(server, session, envelope, mechanism, auth_data):
        if not refuse and isinstance(auth_data, LoginPassword):
            if auth_data.login.decode() == user and auth_data.password.decode() == password:
                return AuthResult(success=True)
        return AuthResult(success=False, handled=False)
    return check


async def rude(behaviour, port):
    async def talk(reader, writer):
        if behaviour == "drop":
            writer.write(b"220 127.0.0.1 ESMTP\r\n")
            await writer.drain()
            await reader.readline()
            writer.close()
        else:
            await reader.read()  # silent until the client gives up
            writer.close()

    server = await asyncio.start_server(talk, "127.0.0.1", port)
    print(f"port {port}", flush=True)
    async with server:
        await server.serve_forever()


def serve(args):
    port = free_port()
    if args.behaviour in ("drop", "silent"):
        asyncio.run(rude(args.behaviour, port))
        return
    loop = asyncio.new_event_loop()
    gate = None
    if args.behaviour == "gated":
        gate = asyncio.Event()

        def open_gate():
            sys.stdin.readline()
            loop.call_soon_threadsafe(gate.set)
        threading.Thread(target=open_gate, daemon=True).start()
    options = {"hostname": "127.0.0.1", "port": port, "loop": loop}
    if args.security != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(args.certs, "server.pem"), os.path.join(args.certs, "server.key"))
        if args.security == "ssl":
            options["ssl_context"] = context
            options["server_hostname"] = "localhost"
        else:
            options.update(tls_context=context, require_starttls=True)
    if args.user or args.refuse_login:
        options.update(authenticator=authenticator(args.user, args.password, args.refuse_login),
                       auth_required=True, auth_require_tls=args.security != "none")
    controller = Controller(Spool(args.spool, gate), **options)
    controller.start()
    print(f"port {port}", flush=True)
    threading.Event().wait()


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    certs = commands.add_parser("make-certs")
    certs.add_argument("folder")
    server = commands.add_parser("serve")
    server.add_argument("--spool", required=True)
    server.add_argument("--security", default="none", choices=["none", "starttls", "ssl"])
    server.add_argument("--certs")
    server.add_argument("--user", default="")
    server.add_argument("--password", default="")
    server.add_argument("--refuse-login", action="store_true")
    server.add_argument("--behaviour", default="normal", choices=["normal", "drop", "silent", "gated"])
    args = parser.parse_args()
    if args.command == "make-certs":
        make_certs(args.folder)
    else:
        serve(args)


if __name__ == "__main__":
    main()
