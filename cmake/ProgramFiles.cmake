# The program's own files (velloran/platform/ProgramFiles.txt), for the build and install rules.
#   velloran_program_files(OUT ROLE...): the names whose role is one of ROLE, in list order.
set(VELLORAN_PROGRAM_FILES_LIST ${CMAKE_CURRENT_LIST_DIR}/../velloran/platform/ProgramFiles.txt)
cmake_path(NORMAL_PATH VELLORAN_PROGRAM_FILES_LIST)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VELLORAN_PROGRAM_FILES_LIST})

function(velloran_program_files out)
  file(STRINGS ${VELLORAN_PROGRAM_FILES_LIST} lines REGEX "^[^#]")
  set(names)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ ]+) +([a-z]+)$")
      message(FATAL_ERROR "ProgramFiles.txt: not NAME ROLE: ${line}")
    endif()
    if(CMAKE_MATCH_2 IN_LIST ARGN)
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
