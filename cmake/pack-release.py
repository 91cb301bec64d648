#!/usr/bin/env python3
"""pack-release.py FOLDER DATE ARCHIVE: writes ARCHIVE, a zip of the files under FOLDER inside a
top folder of the same name, and a SHA256SUMS of them (as `sha256sum --check` reads it).

The same files give the same bytes: the entries come in name order, each dated DATE (seconds
since 1970, UTC), with no owner, no access or change time and only the executable bit of the
file's mode.
"""
import hashlib
import os
import sys
import time
import zipfile

EARLIEST_ZIP_DATE = 315532800  # 1980-01-01, the first day a zip entry can carry


def main(folder, date, archive):
    top = os.path.basename(os.path.normpath(folder))
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = (f.read(), os.stat(path).st_mode & 0o111 != 0)
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, (data, _) in sorted(files.items()))
    files["SHA256SUMS"] = (sums.encode(), False)
    when = time.gmtime(max(int(date), EARLIEST_ZIP_DATE))[:6]
    with zipfile.ZipFile(archive, "w") as z:
        for name, (data, executable) in sorted(files.items()):
            entry = zipfile.ZipInfo(f"{top}/{name}", when)
            entry.create_system = 3  # Unix: the mode below is read as one
            entry.external_attr = (0o100755 if executable else 0o100644) << 16
            z.writestr(entry, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
