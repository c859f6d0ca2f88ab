# Running the Windows executables under Wine (Debian's wine64) on this machine. Every test runs
# through wine_run.sh, generated here with the build's paths: a private WINEPREFIX inside the
# build tree (made afresh by the wine_prefix fixture), the Qt DLLs and the MinGW runtime found
# through WINEPATH, Qt's plugins through QT_PLUGIN_PATH.
find_program(TARVIK_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TARVIK_WINE64 wine64 REQUIRED)
find_program(TARVIK_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TARVIK_WINESERVER wineserver REQUIRED)

# Wine sees the Linux file system as drive Z:.
function(tarvik_wine_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

set(wine_path_dirs "${TARVIK_QT_PREFIX}/bin")
foreach(dll IN LISTS TARVIK_MINGW_RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND wine_path_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES wine_path_dirs)
set(TARVIK_WINEPATH)
foreach(dir IN LISTS wine_path_dirs)
  tarvik_wine_path(win "${dir}")
  list(APPEND TARVIK_WINEPATH "${win}")
endforeach()
tarvik_wine_path(TARVIK_WINE_QT_PLUGINS "${TARVIK_QT_PREFIX}/plugins")
set(TARVIK_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine_run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TARVIK_WINE_RUN ${CMAKE_BINARY_DIR}/wine_run.sh)

# A fresh prefix for each run of the tests, made before the first and closed after the last,
# with the X server its programs show on.
add_test(NAME wine_prefix COMMAND ${TARVIK_WINE_RUN} --new-prefix)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine LABELS wine TIMEOUT 300)
add_test(NAME wine_prefix_close COMMAND ${TARVIK_WINE_RUN} --close-prefix)
set_tests_properties(wine_prefix_close PROPERTIES FIXTURES_CLEANUP wine LABELS wine TIMEOUT 60)

# One unit test executable under Wine, the test <name> of <area>. Widget tests get the offscreen
# platform as an argument: Qt under Wine does not take it from QT_QPA_PLATFORM. Those that
# tests/windows_tests.cmake puts on the screen get the windows platform on the prefix's X server.
function(tarvik_wine_test target area name)
  set(args)
  if("${area}/${name}" IN_LIST TARVIK_WINDOWS_ON_SCREEN_TESTS)
    set(args -platform windows)
  elseif(area STREQUAL "app")
    set(args -platform offscreen)
  endif()
  add_test(NAME ${target} COMMAND ${TARVIK_WINE_RUN} --qtest $<TARGET_FILE:${target}> ${args})
  set_tests_properties(${target} PROPERTIES LABELS "${area};wine" TIMEOUT 300
                       FIXTURES_REQUIRED wine)
endfunction()
