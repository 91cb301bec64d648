# cmake -DDB=<compile_commands.json> -DOUT=<file> -P scripts/compile-db-files.cmake
# Writes the "file" member of every entry of a compile database to OUT, one a line. The database
# is read as JSON: CMake's layout of its members differs from one version to the next.
file(READ "${DB}" database)
string(JSON count LENGTH "${database}")
set(files "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON source GET "${database}" ${i} file)
    string(APPEND files "${source}\n")
  endforeach()
endif()
file(WRITE "${OUT}" "${files}")
