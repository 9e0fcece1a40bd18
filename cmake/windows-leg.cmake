# The Windows leg of the tests: the core, the command-line tool and their
# tests built for Windows x64 with mingw-w64 (a build of its own, in
# windows/ of this build folder) and run under wine, with the label
# "windows" (ctest -LE windows runs the Linux leg alone). Left out when
# mingw-w64 or wine is missing, or with -DTOVRIK_WINDOWS_TESTS=OFF.
option(TOVRIK_WINDOWS_TESTS "Build the Windows x64 tests with mingw-w64 and run them under wine" ON)
find_program(TOVRIK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TOVRIK_WINE NAMES wine64 wine)

if(TOVRIK_WINDOWS_TESTS AND NOT CMAKE_CROSSCOMPILING)
  if(NOT TOVRIK_MINGW_CXX OR NOT TOVRIK_WINE)
    message(STATUS "Windows leg left out: mingw-w64 (posix threads) or wine is missing")
  else()
    include(ExternalProject)
    set(windows_build ${CMAKE_BINARY_DIR}/windows)
    # $(MAKE) shares the jobs of the make that builds this folder (-j).
    if(CMAKE_GENERATOR MATCHES "Make")
      set(windows_build_command $(MAKE) tovrik-extract extract_tests form_tests tovrik window_probe)
    else()
      set(windows_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target tovrik-extract extract_tests form_tests tovrik window_probe)
    endif()
    ExternalProject_Add(windows_build
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${windows_build}
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
                 -DCMAKE_BUILD_TYPE=Release -DTOVRIK_WINDOW=OFF
      BUILD_COMMAND ${windows_build_command}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD ON)

    # A wine prefix of this build's own, made once by the first test.
    set(wine_env ${CMAKE_COMMAND} -E env TOVRIK_WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix)
    set(wine_run ${PROJECT_SOURCE_DIR}/scripts/wine-run)
    add_test(NAME windows.prefix COMMAND ${wine_env} ${wine_run} --prepare)
    add_test(NAME windows.extract_tests COMMAND ${wine_env} ${wine_run} ${windows_build}/tests/extract_tests.exe)
    add_test(NAME windows.form_tests COMMAND ${wine_env} ${wine_run} ${windows_build}/tests/form/form_tests.exe)
    add_test(NAME windows.cli_smoke
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/cli-smoke ${windows_build}/cli/tovrik-extract.exe)
    add_test(NAME windows.program_details
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/program-details ${windows_build}/win/window_probe.exe
                     ${windows_build}/win/tovrik.exe ${windows_build}/cli/tovrik-extract.exe)
    # The window under wine on an X server of its own, with real X input.
    add_test(NAME windows.window_smoke
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/window-smoke
                     ${windows_build}/win/tovrik.exe ${windows_build}/win/window_probe.exe)
    set_tests_properties(windows.window_smoke PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 240 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows TIMEOUT 180)
    set_tests_properties(windows.extract_tests windows.form_tests windows.cli_smoke windows.program_details PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300 RESOURCE_LOCK wine)
  endif()
endif()
