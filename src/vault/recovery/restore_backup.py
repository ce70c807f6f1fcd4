#!/usr/bin/env python3
"""Decrypts a Quilby backup (.db.enc) without Quilby.

Needs Python 3 and the "cryptography" package; with "openpyxl" installed the
tables are also exported as one .xlsx workbook, otherwise as CSV files.

    python restore_backup.py <file.db.enc>
"""
import csv
import getpass
import os
import sqlite3
import sys

SALT_BYTES = 16
NONCE_BYTES = 12
# The current key parameters first, then those of older versions.
SCRYPT_N = (2 ** 17, 2 ** 14)


def decrypt(blob, password):
    from cryptography.exceptions import InvalidTag
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    from cryptography.hazmat.primitives.kdf.scrypt import Scrypt

    salt = blob[:SALT_BYTES]
    nonce = blob[SALT_BYTES:SALT_BYTES + NONCE_BYTES]
    sealed = blob[SALT_BYTES + NONCE_BYTES:]
    for n in SCRYPT_N:
        key = Scrypt(salt=salt, length=32, n=n, r=8, p=1).derive(password.encode("utf-8"))
        try:
            return AESGCM(key).decrypt(nonce, sealed, None)
        except InvalidTag:
            continue
    return None


def write_private(path, data):
    """Writes the plaintext readable by its owner only."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as out:
        out.write(data)


def read_tables(db_path):
    """[(name, columns, rows)] of every table, in name order."""
    conn = sqlite3.connect("file:" + db_path + "?mode=ro", uri=True)
    try:
        names = [row[0] for row in conn.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' "
            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")]
        tables = []
        for name in names:
            cursor = conn.execute('SELECT * FROM "%s"' % name.replace('"', '""'))
            columns = [d[0] for d in cursor.description]
            tables.append((name, columns, cursor.fetchall()))
        return tables
    finally:
        conn.close()


def export_xlsx(base, tables):
    import openpyxl

    workbook = openpyxl.Workbook()
    workbook.remove(workbook.active)
    for name, columns, rows in tables:
        sheet = workbook.create_sheet(title=name[:31])
        sheet.append(columns)
        for row in rows:
            sheet.append(list(row))
    path = base + ".xlsx"
    workbook.save(path)
    print("Spreadsheet ->", path, "(%d sheets)" % len(tables))


def export_csv(base, tables):
    folder = base + "_csv"
    os.makedirs(folder, exist_ok=True)
    for name, columns, rows in tables:
        with open(os.path.join(folder, name + ".csv"), "w", encoding="utf-8", newline="") as out:
            writer = csv.writer(out)
            writer.writerow(columns)
            writer.writerows(["" if v is None else v for v in row] for row in rows)
    print("CSV files ->", folder, "(%d tables)" % len(tables))


def export(db_path):
    base = db_path[:-3] if db_path.endswith(".db") else db_path
    try:
        tables = read_tables(db_path)
    except sqlite3.Error as error:
        print("Could not open the decrypted database for export:", error)
        return
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        openpyxl = None
    if openpyxl is not None:
        try:
            export_xlsx(base, tables)
            return
        except Exception as error:  # any failure falls back to CSV
            print("Could not write the spreadsheet (%s); writing CSV files instead." % error)
    try:
        export_csv(base, tables)
    except (OSError, UnicodeError) as error:
        print("Could not write the CSV files:", error)


def main(argv):
    if len(argv) != 2 or not argv[1].endswith(".enc"):
        print("Usage: python restore_backup.py <file.db.enc>")
        return 1
    path = argv[1]
    try:
        with open(path, "rb") as f:
            blob = f.read()
    except OSError as error:
        print("Cannot read %s: %s" % (path, error.strerror))
        return 1
    password = getpass.getpass("Password: ")
    plain = decrypt(blob, password) if len(blob) >= SALT_BYTES + NONCE_BYTES + 16 else None
    if plain is None:
        print("Wrong password, or the file is corrupted/tampered.")
        return 2
    out = path[:-4]
    write_private(out, plain)
    print("Decrypted ->", out)
    export(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
