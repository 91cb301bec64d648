# CPack's script for the release archives (the External generator, with the files staged in
# CPACK_TEMPORARY_DIRECTORY): each archive of its staged files and their SHA256SUMS, each entry
# dated from the commit (SOURCE_DATE_EPOCH when set), the entries in name order.
if(NOT CPACK_RELEASE_PYTHON)
  message(FATAL_ERROR "The release archive is written by Python 3, which CMake did not find.")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(date $ENV{SOURCE_DATE_EPOCH})
elseif(CPACK_RELEASE_GIT)
  execute_process(COMMAND ${CPACK_RELEASE_GIT} -C ${CPACK_RELEASE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    set(date "")
  endif()
endif()
if(NOT date)
  message(FATAL_ERROR "The release archive is dated from the commit: build from a git checkout, "
                      "or give the date in seconds since 1970 as SOURCE_DATE_EPOCH.")
endif()
# Each component is staged in a folder of its own: the students' archive holds the students'
# files, the teachers' archive those and the teachers'.
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
set(students ${CPACK_TOPLEVEL_DIRECTORY}/${top}.zip)
set(teachers ${CPACK_TOPLEVEL_DIRECTORY}/${top}-professor.zip)
execute_process(COMMAND ${CPACK_RELEASE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/pack-release.py ${date} ${students}
                        ${CPACK_TEMPORARY_DIRECTORY}/students
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CPACK_RELEASE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/pack-release.py ${date} ${teachers}
                        ${CPACK_TEMPORARY_DIRECTORY}/students ${CPACK_TEMPORARY_DIRECTORY}/teachers
                COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${students} ${teachers})
