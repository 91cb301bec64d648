#!/usr/bin/env bash
# check-guides-in-step.sh SOURCE_DIR: the English guide (docs/guide.md) and the Portuguese one
# (docs/guia.md) hold the same sections, the same experiments in the same order (number and
# program), the same error numbers, the same pictures, the same teachers' questions and the same
# code blocks; and each C++ block quoted in them is in the named source file as it stands.
set -euo pipefail
source_dir=$1
english=$source_dir/docs/guide.md portuguese=$source_dir/docs/guia.md

# One line per fact of a guide, in order, in words that do not depend on its language.
facts() {
  awk '
    /^## / { print "section" }
    /^### [0-9]+\. / {
      n = $2; program = "-"
      if (match($0, /\((Vorlam|Bexund|Mirdun)/)) program = substr($0, RSTART + 1, RLENGTH - 1)
      print "experiment " n " " program
    }
    /^\| [0-9]+ \| `ERROR_[A-Z_]+` \|/ { print "error " $2 " " $4 }
    {
      line = $0
      while (match(line, /!\[[^]]*\]\([^)]*\)/)) {
        picture = substr(line, RSTART, RLENGTH); sub(/.*\(/, "", picture); sub(/\)$/, "", picture)
        print "picture " picture
        line = substr(line, RSTART + RLENGTH)
      }
    }
    /^\*\*[0-9]+\. / { print "questions on " $1 }
    /^\*(Q|P):\*/ || / \*(Q|P):\* / { print "question" }
    /^ *```/ { fence = !fence; print "fence"; next }
    fence { print "code " $0 }
  ' "$1"
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for page in "$english" "$portuguese"; do [ -f "$page" ] || fail "missing $page"; done
[ "$failures" -eq 0 ] || exit 1

en=$(facts "$english") pt=$(facts "$portuguese")
for kind in section experiment error picture "questions on" question code; do
  count=$(grep -c "^$kind" <<<"$en" || true)
  [ "$count" -gt 0 ] || fail "the English guide has no $kind"
  echo "$kind: $count in the English guide, $(grep -c "^$kind" <<<"$pt" || true) in the Portuguese one"
done
if [ "$en" != "$pt" ]; then
  fail "the two guides are not in step (< English, > Portuguese):"
  diff <(echo "$en") <(echo "$pt") | head -n 30 >&2 || true
fi

# A C++ block follows a sentence that names its file in backquotes, e.g. `Vorlam/VorlamDlg.cpp`.
for page in "$english" "$portuguese"; do
  awk -v root="$source_dir" -v page="${page#"$source_dir"/}" '
    !open && /^ *```cpp/ { open = 1; block = ""; blocks++; next }
    open && /^ *```/ {
      open = 0; whole = ""
      while ((getline line < (root "/" file)) > 0) whole = whole line "\n"
      close(root "/" file)
      if (file == "" || whole == "") print "FAIL: " page ": a quoted block names no file that is there (" file ")"
      else if (!index(whole, block)) print "FAIL: " page ": the block quoted from " file " is no longer in it as it stands"
      else print page ": the block quoted from " file " is in it"
      next
    }
    open { block = block $0 "\n"; next }
    { if (match($0, /`[A-Za-z]+\/[A-Za-z]+\.(cpp|h)`/)) file = substr($0, RSTART + 1, RLENGTH - 2) }
    END { if (!blocks) print "FAIL: " page " quotes no C++ block" }
  ' "$page"
done >"${TMPDIR:-/tmp}/quoted.$$"
cat "${TMPDIR:-/tmp}/quoted.$$"
if grep -q '^FAIL' "${TMPDIR:-/tmp}/quoted.$$"; then failures=$((failures + 1)); fi
rm -f "${TMPDIR:-/tmp}/quoted.$$"
[ "$failures" -eq 0 ] && echo "the guides are in step"
[ "$failures" -eq 0 ]
