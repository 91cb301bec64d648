#!/usr/bin/env bash
# check-code-blocks.sh SOURCE_DIR BUILD_DIR: every Markdown page of the project (the root's and
# docs/) has its archive copy and that copy's HTML form in BUILD_DIR/pages, and each fenced code
# block of the copy comes out there as a <pre> block holding exactly the block's lines, in the
# same order: no block run into a paragraph, no language word shown, no fence left in the text.
set -euo pipefail
source_dir=$1 build_dir=$2

# The fenced blocks of a Markdown page, each line of a block as "N|text", the block's indentation
# taken off (a block may sit inside a list item).
md_blocks() {
  awk '
    !open && match($0, /^ *(```|~~~)/) {
      indent = RLENGTH - 3
      fence = substr($0, indent + 1, 3); open = 1; n++; next
    }
    open && substr($0, indent + 1, 3) == fence && $0 ~ /^ *(```|~~~) *$/ { open = 0; next }
    open {
      line = $0
      for (i = 0; i < indent && substr(line, 1, 1) == " "; i++) line = substr(line, 2)
      print n "|" line
    }
  ' "$1"
}

# The <pre> blocks of an HTML page in the same form, entities read back.
html_blocks() {
  awk '
    !open && /<pre>/ { open = 1; n++; sub(/.*<pre>(<code[^>]*>)?/, "") }
    open {
      done = sub(/(<\/code>)?<\/pre>.*/, "")
      gsub(/&lt;/, "<"); gsub(/&gt;/, ">"); gsub(/&quot;/, "\""); gsub(/&#39;/, "\047"); gsub(/&amp;/, "\\&")
      if (!(done && $0 == "")) print n "|" $0
      if (done) open = 0
    }
  ' "$1"
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pages=0
for source in "$source_dir"/*.md "$source_dir"/docs/*.md; do
  page=${source#"$source_dir"/}
  md=$build_dir/pages/$page html=$build_dir/pages/${page%.md}.html
  [ -f "$md" ] || { fail "$page has no archive copy ($md)"; continue; }
  [ -f "$html" ] || { fail "$page has no HTML form ($html)"; continue; }
  pages=$((pages + 1))
  expected=$(md_blocks "$md") found=$(html_blocks "$html")
  if [ "$expected" != "$found" ]; then
    fail "$page: the code blocks of its HTML differ from the page's fenced blocks"
    diff <(echo "$expected") <(echo "$found") | head -n 20 >&2 || true
  fi
  if sed 's/<pre>.*//' "$html" | grep -q '```'; then fail "$page: a fence shows in the HTML text"; fi
  echo "$page: $(md_blocks "$md" | cut -d'|' -f1 | sort -u | wc -l) code blocks, each a <pre> block"
done
[ "$pages" -gt 0 ] || fail "no pages found in $source_dir"
[ "$failures" -eq 0 ]
