# cmake -DJSON=<file> -DMEMBER=<name> [-DARRAY=<name>] [-DWHERE=<name>=<value>] -DOUT=<file>
#       -P scripts/json-members.cmake
# Writes to OUT (/dev/stdout for the caller's output), one a line, the member MEMBER of every
# object of an array of the JSON file: the array that is the file's member ARRAY, or the file
# itself without ARRAY. With WHERE, only of the objects whose member of that name has that value.
# Read as JSON, not as text: CMake lays out its own files differently from one version to the
# next.
file(READ "${JSON}" document)
set(path "")
if(DEFINED ARRAY)
  set(path ${ARRAY})
endif()
if(DEFINED WHERE)
  string(FIND "${WHERE}" "=" at)
  string(SUBSTRING "${WHERE}" 0 ${at} key)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${WHERE}" ${at} -1 wanted)
endif()
string(JSON count LENGTH "${document}" ${path})
set(lines "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    if(DEFINED WHERE)
      string(JSON value ERROR_VARIABLE missing GET "${document}" ${path} ${i} ${key})
      if(missing OR NOT value STREQUAL wanted)
        continue()
      endif()
    endif()
    string(JSON value GET "${document}" ${path} ${i} ${MEMBER})
    string(APPEND lines "${value}\n")
  endforeach()
endif()
file(WRITE "${OUT}" "${lines}")
