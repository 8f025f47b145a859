#!/usr/bin/env python3
"""Makes the stand-in Windows update packages of the assistant's tests.

    make_signed_package.py FOLDER [--openssl PATH] [--osslsigncode PATH]

A package is a cabinet file holding one small text file, as the real
packages are cabinet files. Writes into FOLDER:
  ca.der                    the test authority's certificate (DER), which the
                            test trusts for its duration
  genuine.msu               signed by a publisher certificate of that authority
  altered.msu               genuine.msu with one byte of its content changed
  foreign.msu               signed by a publisher of an unknown authority
  unsigned.msu              not signed
  <name>.sha256             the SHA-256 of each file above, in hexadecimal
Exits with 0 when all of it was written.
"""
import argparse
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

EXTENSIONS = """\
[req]
distinguished_name = dn
[dn]
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[publisher]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
"""
PAYLOAD = b"Stand-in runtime update for the launcher's tests.\n"


def cabinet(name, data):
    """An uncompressed cabinet file of one file."""
    name = name.encode() + b"\0"
    header_size, folder_size, entry_size = 36, 8, 16 + len(name)
    data_offset = header_size + folder_size + entry_size
    total = data_offset + 8 + len(data)
    header = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, header_size + folder_size, 0,
                         3, 1, 1, 1, 0, 0, 0)
    folder = struct.pack("<IHH", data_offset, 1, 0)
    entry = struct.pack("<IIHHHH", len(data), 0, 0, 0, 0x21, 0x20) + name
    block = struct.pack("<IHH", 0, len(data), len(data)) + data
    return header + folder + entry + block


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def authority(openssl, work, name, config):
    key, cert = os.path.join(work, name + ".key"), os.path.join(work, name + ".pem")
    run(openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
        "-days", "30", "-subj", "/CN=Launcher Test " + name, "-config", config,
        "-extensions", "authority")
    return key, cert


def publisher(openssl, work, name, config, ca):
    key, request = os.path.join(work, name + ".key"), os.path.join(work, name + ".csr")
    cert = os.path.join(work, name + ".pem")
    run(openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
        "-subj", "/CN=Launcher Test " + name, "-config", config)
    run(openssl, "x509", "-req", "-in", request, "-CA", ca[1], "-CAkey", ca[0],
        "-CAcreateserial", "-out", cert, "-days", "30", "-extfile", config,
        "-extensions", "publisher")
    return key, cert


def sign(osslsigncode, signer, source, target):
    if os.path.exists(target):
        os.remove(target)
    run(osslsigncode, "sign", "-certs", signer[1], "-key", signer[0], "-n", "Stand-in update",
        "-in", source, "-out", target)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--openssl", default="openssl")
    parser.add_argument("--osslsigncode", default="osslsigncode")
    args = parser.parse_args()
    out = args.folder
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        config = os.path.join(work, "openssl.cnf")
        with open(config, "w") as f:
            f.write(EXTENSIONS)
        trusted = authority(args.openssl, work, "Code Authority", config)
        unknown = authority(args.openssl, work, "Unknown Authority", config)
        run(args.openssl, "x509", "-in", trusted[1], "-outform", "der",
            "-out", os.path.join(out, "ca.der"))
        plain = os.path.join(out, "unsigned.msu")
        with open(plain, "wb") as f:
            f.write(cabinet("update.txt", PAYLOAD))
        sign(args.osslsigncode, publisher(args.openssl, work, "Publisher", config, trusted),
             plain, os.path.join(out, "genuine.msu"))
        sign(args.osslsigncode, publisher(args.openssl, work, "Stranger", config, unknown),
             plain, os.path.join(out, "foreign.msu"))
    with open(os.path.join(out, "genuine.msu"), "rb") as f:
        altered = bytearray(f.read())
    at = altered.find(PAYLOAD)
    altered[at] ^= 0x20
    with open(os.path.join(out, "altered.msu"), "wb") as f:
        f.write(altered)
    for name in ("genuine", "altered", "foreign", "unsigned"):
        with open(os.path.join(out, name + ".msu"), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        with open(os.path.join(out, name + ".msu.sha256"), "w") as f:
            f.write(digest + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
