# The release archives for Windows users: `cmake --build <dir> --target package` makes two.
# process-thread-lab-<version>-win32.zip (or -win64), the students' archive: the three programs,
# Minimiza and the live view Vigia, the first page and the students' worksheet, with no outcome
# and no model answer. process-thread-lab-<version>-win32-professor.zip, the teachers' archive:
# all of that, and the teachers' key and the whole guides with their pictures. Every page is the
# archive's copy of the repository's (cmake/class-pages.py), each also as HTML.
install(TARGETS Vorlam Bexund Mirdun Minimiza Vigia RUNTIME DESTINATION . COMPONENT students)

file(GLOB pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${pictures} DESTINATION docs COMPONENT teachers)

find_package(Python3 COMPONENTS Interpreter)
find_program(MARKDOWN_CONVERTER cmark-gfm)
find_program(PDF_WRITER weasyprint)
set(class_pages ${PROJECT_SOURCE_DIR}/cmake/class-pages.py)
# The pages: COMECE-AQUI.md, the short bilingual page that Windows users open first, the README
# and the guides in docs/. Each gets its archive copy and HTML form in pages/ (the README's only
# for the pages' checks: it is the builders' page, about the repository).
file(GLOB pages CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*.md
     ${PROJECT_SOURCE_DIR}/docs/*.md)
set(component_of_COMECE-AQUI students)
set(component_of_guia teachers)
set(component_of_guide teachers)
set(html_pages)
foreach(page ${pages})
  get_filename_component(folder ${page} DIRECTORY)
  get_filename_component(stem ${page} NAME_WE)
  set(destination .)
  if(folder)
    set(destination ${folder})
  endif()
  set(copy ${CMAKE_BINARY_DIR}/pages/${page})
  string(REGEX REPLACE "\\.md$" ".html" html ${copy})
  add_custom_command(OUTPUT ${copy}
                     COMMAND ${Python3_EXECUTABLE} ${class_pages} copy ${PROJECT_SOURCE_DIR}/${page} ${copy}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${page} ${class_pages})
  list(APPEND html_pages ${copy})
  if(MARKDOWN_CONVERTER)
    add_custom_command(OUTPUT ${html}
                       COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${MARKDOWN_CONVERTER} -DIN=${copy}
                               -DOUT=${html} -DTITLE=${stem} -P ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake
                       DEPENDS ${copy} ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake)
    list(APPEND html_pages ${html})
  endif()
  if(DEFINED component_of_${stem})
    install(FILES ${copy} DESTINATION ${destination} COMPONENT ${component_of_${stem}})
    if(MARKDOWN_CONVERTER)
      install(FILES ${html} DESTINATION ${destination} COMPONENT ${component_of_${stem}})
    endif()
  endif()
endforeach()

# From each guide, the students' worksheet and the teachers' key; each also as an A4 PDF when
# WeasyPrint is there.
if(MARKDOWN_CONVERTER)
  foreach(sheets "pt;guia;ficha;gabarito;armadilhas" "en;guide;worksheet;key;pitfalls")
    list(GET sheets 0 lang)
    list(GET sheets 1 guide)
    list(GET sheets 2 worksheet)
    list(GET sheets 3 key)
    list(GET sheets 4 pitfalls)
    set(worksheet ${CMAKE_BINARY_DIR}/pages/docs/${worksheet}.html)
    set(key ${CMAKE_BINARY_DIR}/pages/docs/${key}.html)
    set(pitfalls ${PROJECT_SOURCE_DIR}/docs/professor/${pitfalls}.md)
    add_custom_command(OUTPUT ${worksheet} ${key}
                       COMMAND ${Python3_EXECUTABLE} ${class_pages} sheets ${MARKDOWN_CONVERTER} ${lang}
                               ${PROJECT_SOURCE_DIR}/docs/${guide}.md ${pitfalls} ${worksheet} ${key}
                       DEPENDS ${PROJECT_SOURCE_DIR}/docs/${guide}.md ${pitfalls} ${class_pages})
    list(APPEND html_pages ${worksheet} ${key})
    install(FILES ${worksheet} DESTINATION docs COMPONENT students)
    install(FILES ${key} DESTINATION docs COMPONENT teachers)
    if(PDF_WRITER)
      foreach(sheet worksheet key)
        string(REGEX REPLACE "\\.html$" ".pdf" pdf ${${sheet}})
        add_custom_command(OUTPUT ${pdf}
                           COMMAND ${Python3_EXECUTABLE} ${class_pages} pdf ${PDF_WRITER} ${${sheet}}
                                   ${PROJECT_SOURCE_DIR}/docs ${pdf}
                           DEPENDS ${${sheet}} ${pictures} ${class_pages})
        list(APPEND html_pages ${pdf})
      endforeach()
      string(REGEX REPLACE "\\.html$" ".pdf" pdf ${worksheet})
      install(FILES ${pdf} DESTINATION docs COMPONENT students)
      string(REGEX REPLACE "\\.html$" ".pdf" pdf ${key})
      install(FILES ${pdf} DESTINATION docs COMPONENT teachers)
    else()
      message(STATUS "No weasyprint: the worksheet and the key are made without their PDF forms")
    endif()
  endforeach()
endif()
add_custom_target(html_pages ALL DEPENDS ${html_pages})

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
# CPack stages each component in a folder of its own; cmake/PackRelease.cmake makes the two
# archives of them: the same bytes from two builds of one commit, each with a SHA256SUMS of its
# files. (CPack's External generator also leaves its description of the package, a .json file,
# beside the archives.)
find_package(Git)
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PackRelease.cmake)
set(CPACK_COMPONENTS_ALL students teachers)
set(CPACK_RELEASE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RELEASE_PYTHON ${Python3_EXECUTABLE})
set(CPACK_RELEASE_GIT ${GIT_EXECUTABLE})
set(CPACK_PACKAGE_NAME process-thread-lab)
set(CPACK_PACKAGE_VERSION 1.0.0.1)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
include(CPack)
