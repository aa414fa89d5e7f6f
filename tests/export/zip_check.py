#!/usr/bin/env python3
"""zip_check.py ARCHIVE [NAME=SOURCE[:METHOD]]...: reads ARCHIVE with python's
zipfile and checks that testzip() finds no fault, that the entries are
exactly the NAMEs in order, each with the UTF-8 flag, its method (stored
or deflated), the bytes and the DOS time of its SOURCE. Prints "ok" or the
faults, one a line; exit 1 on a fault."""
import sys
import time
import zipfile

archive, pairs = sys.argv[1], sys.argv[2:]
faults = []
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        faults.append(f"testzip: {bad}")
    infos = z.infolist()
    names = [i.filename for i in infos]
    wanted = [p.split("=", 1)[0] for p in pairs]
    if names != wanted:
        faults.append(f"names {names[:5]}... ({len(names)}) != {wanted[:5]}... ({len(wanted)})")
    for info, pair in zip(infos, pairs):
        name, rest = pair.split("=", 1)
        source, method = rest.rsplit(":", 1)
        with open(source, "rb") as f:
            data = f.read()
        if z.read(info) != data:
            faults.append(f"{name}: bytes differ")
        if not info.flag_bits & 0x800:
            faults.append(f"{name}: no UTF-8 flag")
        want = zipfile.ZIP_DEFLATED if method == "deflated" else zipfile.ZIP_STORED
        if info.compress_type != want:
            faults.append(f"{name}: method {info.compress_type}")
        import os
        t = time.localtime(os.stat(source).st_mtime)
        dos = (max(t.tm_year, 1980), t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2)
        if info.date_time != dos:
            faults.append(f"{name}: time {info.date_time} != {dos}")
print("\n".join(faults) if faults else "ok")
sys.exit(1 if faults else 0)
