# Test programs for the velloran folders: every *Test.cpp of tests/velloran/FOLDER builds
# velloran_FOLDER_tests, linked with the folder's library.
# Tests may reach the settings store (support) to set up what a window reads.
foreach(folder platform settings tty wav support translation alphabet construction batch listen)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/velloran/${folder}/*Test.cpp)
  if(NOT sources OR NOT TARGET ${folder})
    message(FATAL_ERROR "velloran/${folder} needs its library and tests in tests/velloran/${folder}")
  endif()
  velloran_add_test(velloran_${folder}_tests SOURCES ${sources} LIBS ${folder} platform settings tty wav support)
endforeach()

# The command line is tested through the program itself.
velloran_add_test(velloran_cli_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/velloran/cli/CliTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/velloran/cli/ConsoleHostTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/velloran/cli/InterruptTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/velloran/cli/DecodeCommandTest.cpp
  LIBS cli)
target_link_libraries(velloran_cli_tests PRIVATE version)
add_dependencies(velloran_cli_tests velloran segment_set)
if(VELLORAN_TSAN)
  return() # the windows' tests use no threads of their own
endif()

# The Qt views, driven through their real widgets on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(velloran_qt_tests ${CMAKE_CURRENT_SOURCE_DIR}/velloran/qt/DesktopTest.cpp)
target_link_libraries(velloran_qt_tests PRIVATE qtui testsupport Qt6::Test project_options)
set_target_properties(velloran_qt_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(velloran_qt_tests segment_set)
gtest_discover_tests(velloran_qt_tests DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")

# The keyboard paths through a real X server: the program starts an Xvfb of its own and skips
# when there is none.
add_executable(velloran_xvfb_tests ${CMAKE_CURRENT_SOURCE_DIR}/velloran/qt/XvfbTest.cpp)
target_link_libraries(velloran_xvfb_tests PRIVATE qtui testsupport Qt6::Test project_options)
set_target_properties(velloran_xvfb_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(velloran_xvfb_tests segment_set)
gtest_discover_tests(velloran_xvfb_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120
  ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
