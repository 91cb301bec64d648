# cmake -DMARKDOWN=cmark-gfm -DIN=file.md -DOUT=file.html [-DTITLE=...] -P MarkdownToHtml.cmake
# A page that any browser shows as it stands, for readers without a Markdown viewer. cmark-gfm
# reads the pages as GitHub shows them (CommonMark with tables), so a fenced block inside a list
# item is a code block there too.
execute_process(COMMAND ${MARKDOWN} --extension table ${IN}
                OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${MARKDOWN} could not convert ${IN}")
endif()
# The page's title is its first heading.
file(STRINGS ${IN} heading REGEX "^# " LIMIT_COUNT 1 ENCODING UTF-8)
if(heading)
  string(REGEX REPLACE "^# " "" TITLE "${heading}")
endif()
# Links between the Markdown pages lead to their HTML forms.
string(REGEX REPLACE "href=\"([^\":]*)\\.md([#\"])" "href=\"\\1.html\\2" body "${body}")
file(WRITE ${OUT} "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>${TITLE}</title>
<style>body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em;line-height:1.45}
table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.2em .5em}code,pre{background:#f3f3f3}
pre{padding:.5em;overflow-x:auto}img{max-width:100%}</style></head><body>\n${body}\n</body></html>\n")
