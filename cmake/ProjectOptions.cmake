# Warning and sanitizer settings, linked into every target instead of set globally.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall                 # the usual suspects
  -Wextra               # unused parameters, sign mistakes in comparisons
  -Wshadow              # a local hiding a member is a bug waiting to happen
  -Wnon-virtual-dtor    # interfaces are deleted through base pointers
  -Wformat=2            # trace and log formats are checked against their arguments
  $<$<BOOL:${VELLORAN_WERROR}>:-Werror>)

add_library(project_sanitizers INTERFACE)
if(VELLORAN_SANITIZE)
  # The standard library checks its own preconditions too (an index past a container's end,
  # front() of an empty one), which the sanitizers cannot see.
  target_compile_options(project_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -D_GLIBCXX_ASSERTIONS)
  target_link_options(project_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(VELLORAN_TSAN)
  target_compile_options(project_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(project_sanitizers INTERFACE -fsanitize=thread)
endif()
if(VELLORAN_FUZZ)
  # Every library carries libFuzzer's coverage hooks; only the fuzz targets link its main.
  target_compile_options(project_sanitizers INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(project_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(project_options INTERFACE)
target_link_libraries(project_options INTERFACE project_warnings project_sanitizers)
