#!/usr/bin/env python3
"""pack-release.py DATE ARCHIVE FOLDER...: writes ARCHIVE, a zip of the files under the FOLDERs
(as one tree: no file may be in two) inside a top folder named as the archive, and a SHA256SUMS
of them (as `sha256sum --check` reads it).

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


def main(date, archive, *folders):
    top = os.path.basename(archive).removesuffix(".zip")
    files = {}
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, folder).replace(os.sep, "/")
                if relative in files:
                    sys.exit(f"{relative} is in two of the archive's folders")
                with open(path, "rb") as f:
                    files[relative] = (f.read(), os.stat(path).st_mode & 0o111 != 0)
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
