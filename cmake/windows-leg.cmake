# The Windows leg of the tests: the core, the command-line tool, the window
# and their tests built for Windows with mingw-w64 (builds of their own in
# this build folder: windows/ for x64, windows-x86/ for 32-bit Windows) and
# run under wine, with the label "windows" (ctest -LE windows runs the Linux
# leg alone). The x86 build and its tests are there when the i686 compiler
# and 32-bit wine (wine32) are installed, the MSI's test when wixl is. Left
# out when mingw-w64 or wine is missing, or with -DTOVRIK_WINDOWS_TESTS=OFF.
option(TOVRIK_WINDOWS_TESTS "Build the Windows tests with mingw-w64 and run them under wine" ON)
find_program(TOVRIK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TOVRIK_MINGW32_CXX i686-w64-mingw32-g++-posix)
find_program(TOVRIK_WINE NAMES wine64 wine)
# wine64 hands a 32-bit program to the 32-bit loader beside it, from wine32.
find_program(TOVRIK_WINE32_LOADER wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TOVRIK_WIXL wixl)

# A cross build of the project in FOLDER with TOOLCHAIN, building TARGETS,
# each time this build folder is built.
function(tovrik_windows_build name folder toolchain)
  # $(MAKE) shares the jobs of the make that builds this folder (-j).
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build_command $(MAKE) ${ARGN})
  else()
    set(build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${ARGN})
  endif()
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${folder}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
               -DCMAKE_BUILD_TYPE=Release -DTOVRIK_WINDOW=OFF
    BUILD_COMMAND ${build_command}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
endfunction()

if(TOVRIK_WINDOWS_TESTS AND NOT CMAKE_CROSSCOMPILING)
  if(NOT TOVRIK_MINGW_CXX OR NOT TOVRIK_WINE)
    message(STATUS "Windows leg left out: mingw-w64 (posix threads) or wine is missing")
  else()
    include(ExternalProject)
    set(windows_build ${CMAKE_BINARY_DIR}/windows)
    tovrik_windows_build(windows_build ${windows_build} mingw-w64-x86_64.cmake
                         tovrik-extract extract_tests form_tests tovrik window_probe)
    set(windows_x86_build "")
    if(TOVRIK_MINGW32_CXX AND TOVRIK_WINE32_LOADER)
      set(windows_x86_build ${CMAKE_BINARY_DIR}/windows-x86)
      tovrik_windows_build(windows_x86_build ${windows_x86_build} mingw-w64-i686.cmake
                           tovrik-extract extract_tests form_tests tovrik)
    else()
      message(STATUS "Windows x86 tests left out: the i686 mingw-w64 (posix threads) or 32-bit wine (wine32) is missing")
    endif()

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
    set(wine_tests windows.extract_tests windows.form_tests windows.cli_smoke windows.program_details)
    # The 32-bit programs: the core's and the window model's tests, the tool,
    # and what Explorer shows of both programs (read by the x64 probe); the
    # window is built, not run.
    if(windows_x86_build)
      add_test(NAME windows.x86.extract_tests COMMAND ${wine_env} ${wine_run} ${windows_x86_build}/tests/extract_tests.exe)
      add_test(NAME windows.x86.form_tests COMMAND ${wine_env} ${wine_run} ${windows_x86_build}/tests/form/form_tests.exe)
      add_test(NAME windows.x86.cli_smoke
               COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/cli-smoke ${windows_x86_build}/cli/tovrik-extract.exe)
      add_test(NAME windows.x86.program_details
               COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/program-details ${windows_build}/win/window_probe.exe
                       ${windows_x86_build}/win/tovrik.exe ${windows_x86_build}/cli/tovrik-extract.exe)
      list(APPEND wine_tests windows.x86.extract_tests windows.x86.form_tests windows.x86.cli_smoke
                             windows.x86.program_details)
    endif()
    # The per-user MSI installed, replaced and uninstalled.
    if(TOVRIK_WIXL)
      add_test(NAME windows.msi_install
               COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/msi-install ${windows_build} ${windows_x86_build})
      set_tests_properties(windows.msi_install PROPERTIES SKIP_RETURN_CODE 77)
      list(APPEND wine_tests windows.msi_install)
    else()
      message(STATUS "The MSI's test left out: wixl (msitools) is missing")
    endif()
    # The MSI's dialogs answered with real keys on an X server of its own.
    if(TOVRIK_WIXL)
      add_test(NAME windows.msi_dialogs
               COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/msi-dialogs ${windows_build}
                       ${windows_build}/win/window_probe.exe)
      set_tests_properties(windows.msi_dialogs PROPERTIES
        FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    endif()
    # The window under wine on an X server of its own, with real X input.
    add_test(NAME windows.window_smoke
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/window-smoke
                     ${windows_build}/win/tovrik.exe ${windows_build}/win/window_probe.exe)
    set_tests_properties(windows.window_smoke PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 240 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    # Its file lists: read again by themselves, on F5 and a click on the open folder; Ctrl+A and Shift+End.
    add_test(NAME windows.window_lists
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/window-lists
                     ${windows_build}/win/tovrik.exe ${windows_build}/win/window_probe.exe)
    set_tests_properties(windows.window_lists PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 240 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    # Its menu bar with the mouse and the keys, the settings kept in the registry and the folder shown last.
    add_test(NAME windows.window_menu
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/window-menu
                     ${windows_build}/win/tovrik.exe ${windows_build}/win/window_probe.exe)
    set_tests_properties(windows.window_menu PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 240 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    # Folders named "a." and "b ", \\?\ paths, a drive that is not ready, Dir1's tool tip after a wheel turn, Frame1's caption.
    add_test(NAME windows.window_paths
             COMMAND ${wine_env} ${PROJECT_SOURCE_DIR}/tests/win/window-paths
                     ${windows_build}/win/tovrik.exe ${windows_build}/win/window_probe.exe)
    set_tests_properties(windows.window_paths PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 240 RESOURCE_LOCK wine SKIP_RETURN_CODE 77)
    set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS windows TIMEOUT 180)
    set_tests_properties(${wine_tests} PROPERTIES
      FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300 RESOURCE_LOCK wine)
  endif()
endif()
