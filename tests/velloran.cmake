# Test programs for the velloran folders: every *Test.cpp of tests/velloran/FOLDER builds
# velloran_FOLDER_tests, linked with the folder's library.
foreach(folder platform support translation alphabet construction)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/velloran/${folder}/*Test.cpp)
  if(sources AND TARGET ${folder})
    velloran_add_test(velloran_${folder}_tests SOURCES ${sources} LIBS ${folder} platform)
  endif()
endforeach()

# The command line is tested through the program itself.
velloran_add_test(velloran_cli_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/velloran/cli/CliTest.cpp)
add_dependencies(velloran_cli_tests velloran segment_set)
