#!/usr/bin/env python3
"""Makes the certificates of the HTTPS tests with the openssl tool.

    make_test_certs.py FOLDER [--openssl PATH] [--done-file FILE]

Writes into FOLDER (PEM unless said otherwise, RSA 2048 keys, SHA-256):
  ca.key, ca.pem, ca.der   a test CA ("Launcher Test CA"), its certificate
                           also in DER form for a Windows certificate store
  server.key, server.pem   "127.0.0.1": subjectAltName IP:127.0.0.1 and
                           DNS:localhost, signed by the CA
  wrong.key, wrong.pem     "wrong.example": subjectAltName DNS:wrong.example
                           only, signed by the CA
Every certificate is valid from one day before now to 30 days after now.
--done-file is written last, with "ok" or "error: <text>": a caller that
cannot wait for this process (a test under Wine) waits for that file.
"""
import argparse
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

CONFIG = """\
[ca]
default_ca = test_ca

[test_ca]
dir = .
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any_name
unique_subject = no
email_in_dn = no

[any_name]
commonName = supplied

[req]
distinguished_name = name
prompt = no

[name]
CN = unused

[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[server_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = IP:127.0.0.1, DNS:127.0.0.1, DNS:localhost

[wrong_ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = DNS:wrong.example
"""

# (file stem, subject common name, extension section)
CERTIFICATES = [
    ("server", "127.0.0.1", "server_ext"),
    ("wrong", "wrong.example", "wrong_ext"),
]


def make(folder, openssl):
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    start = (now - datetime.timedelta(days=1)).strftime("%Y%m%d%H%M%SZ")
    end = (now + datetime.timedelta(days=30)).strftime("%Y%m%d%H%M%SZ")
    with tempfile.TemporaryDirectory() as work:
        def run(*arguments):
            done = subprocess.run([openssl] + list(arguments), cwd=work,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                raise RuntimeError("openssl %s: %s" % (arguments[0], done.stderr.strip()))

        with open(os.path.join(work, "openssl.cnf"), "w", encoding="ascii") as f:
            f.write(CONFIG)
        open(os.path.join(work, "index.txt"), "w").close()

        def sign(stem, common_name, extensions, self_signed):
            run("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                "-out", stem + ".key")
            run("req", "-new", "-config", "openssl.cnf", "-key", stem + ".key",
                "-subj", "/CN=" + common_name, "-out", stem + ".csr")
            signer = ["-selfsign", "-keyfile", stem + ".key"] if self_signed else \
                ["-cert", "ca.pem", "-keyfile", "ca.key"]
            # Random serial numbers: certificates of two runs never look alike.
            run("ca", "-batch", "-notext", "-create_serial", "-config", "openssl.cnf", *signer,
                "-startdate", start, "-enddate", end, "-extensions", extensions,
                "-in", stem + ".csr", "-out", stem + ".pem")

        sign("ca", "Launcher Test CA", "ca_ext", True)
        for stem, common_name, extensions in CERTIFICATES:
            sign(stem, common_name, extensions, False)
        run("x509", "-in", "ca.pem", "-outform", "DER", "-out", "ca.der")
        os.makedirs(folder, exist_ok=True)
        for name in ["ca.key", "ca.pem", "ca.der"] + [
                stem + ext for stem, _, _ in CERTIFICATES for ext in (".key", ".pem")]:
            shutil.copyfile(os.path.join(work, name), os.path.join(folder, name))


def main():
    parser = argparse.ArgumentParser(description="test CA and server certificates")
    parser.add_argument("folder")
    parser.add_argument("--openssl", default="openssl")
    parser.add_argument("--done-file")
    args = parser.parse_args()
    try:
        make(args.folder, args.openssl)
        outcome = "ok"
    except (OSError, RuntimeError) as error:
        outcome = "error: " + " ".join(str(error).split())
        print(outcome, file=sys.stderr)
    if args.done_file:
        with open(args.done_file + ".tmp", "w", encoding="utf-8") as f:
            f.write(outcome + "\n")
        os.replace(args.done_file + ".tmp", args.done_file)
    return 0 if outcome == "ok" else 1


if __name__ == "__main__":
    sys.exit(main())
