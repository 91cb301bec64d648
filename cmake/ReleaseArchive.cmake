# The release archive for Windows users: `cmake --build <dir> --target package` makes
# process-thread-lab-<version>-win32.zip (or -win64) with the three programs and Minimiza, the
# pages (each also as HTML) and the pictures they show.
install(TARGETS Vorlam Bexund Mirdun Minimiza RUNTIME DESTINATION .)

file(GLOB pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${pictures} DESTINATION docs)

find_program(MARKDOWN_CONVERTER cmark-gfm)
# The pages: COMECE-AQUI.md, the short bilingual page that Windows users open first, the README,
# and the guides in docs/.
file(GLOB pages CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.md)
set(html_pages)
foreach(page ${pages})
  get_filename_component(folder ${page} DIRECTORY)
  get_filename_component(stem ${page} NAME_WE)
  set(destination .)
  if(folder)
    set(destination ${folder})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/${page} DESTINATION ${destination})
  if(MARKDOWN_CONVERTER)
    set(html ${CMAKE_BINARY_DIR}/pages/${page})
    string(REGEX REPLACE "\\.md$" ".html" html ${html})
    add_custom_command(OUTPUT ${html}
                       COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${MARKDOWN_CONVERTER} -DIN=${PROJECT_SOURCE_DIR}/${page}
                               -DOUT=${html} -DTITLE=${stem} -P ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake
                       DEPENDS ${PROJECT_SOURCE_DIR}/${page} ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake)
    list(APPEND html_pages ${html})
    install(FILES ${html} DESTINATION ${destination})
  endif()
endforeach()
add_custom_target(html_pages ALL DEPENDS ${html_pages})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
# CPack stages the files; cmake/PackRelease.cmake makes the archive of them: the same bytes from
# two builds of one commit, with a SHA256SUMS of its files. (CPack's External generator also
# leaves its description of the package, a .json file, beside the archive.)
find_package(Python3 COMPONENTS Interpreter)
find_package(Git)
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PackRelease.cmake)
set(CPACK_RELEASE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RELEASE_PYTHON ${Python3_EXECUTABLE})
set(CPACK_RELEASE_GIT ${GIT_EXECUTABLE})
set(CPACK_PACKAGE_NAME process-thread-lab)
set(CPACK_PACKAGE_VERSION 1.0.0.1)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
include(CPack)
