# The Windows build: Debian's MinGW-w64 compiler against the prebuilt Qt for Windows that lies
# beside the clone (../shared/qt6-mingw64/qt6-mingw64.tar.xz, or the folder named by the
# TARVIK_QT_MINGW_ARCHIVE_DIR environment variable). The archive is checked against its sha256
# and unpacked into the build tree once; Qt is never rebuilt. moc, rcc and uic are Debian's own
# (qt6-base-dev-tools, the same Qt version), found through QT_HOST_PATH.
#
# CMake reads a toolchain file again for each of its compiler checks, from another binary
# folder: the first read passes the unpacked Qt on in the environment, which those reads share.
if(NOT DEFINED ENV{TARVIK_QT_MINGW_PREFIX})
  if(DEFINED ENV{TARVIK_QT_MINGW_ARCHIVE_DIR})
    set(archive_dir "$ENV{TARVIK_QT_MINGW_ARCHIVE_DIR}")
  else()
    get_filename_component(archive_dir "${CMAKE_CURRENT_LIST_DIR}/../../shared/qt6-mingw64"
                           ABSOLUTE)
  endif()
  set(archive "${archive_dir}/qt6-mingw64.tar.xz")
  set(prefix "${CMAKE_BINARY_DIR}/qt6-mingw64")
  file(GLOB stamps "${prefix}/.unpacked-from-*")
  if(NOT EXISTS "${archive}" OR NOT EXISTS "${archive}.sha256")
    # A build tree that holds its Qt already (a later configure, or a build started without
    # the environment of the first) goes on with it.
    if(NOT stamps)
      message(FATAL_ERROR "Qt for Windows not found: ${archive} (and its .sha256). Put the "
                          "shared folder beside the clone or set TARVIK_QT_MINGW_ARCHIVE_DIR.")
    endif()
  else()
    file(READ "${archive}.sha256" expected)
    string(REGEX MATCH "^[0-9a-f]+" expected "${expected}")
    set(stamp "${prefix}/.unpacked-from-${expected}")
    if(NOT EXISTS "${stamp}")
      file(SHA256 "${archive}" actual)
      if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${archive}: sha256 ${actual}, expected ${expected}")
      endif()
      message(STATUS "Unpacking Qt for Windows into ${prefix}")
      file(REMOVE_RECURSE "${prefix}")
      file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${CMAKE_BINARY_DIR}")
      if(NOT EXISTS "${prefix}/lib/cmake/Qt6/qt.toolchain.cmake")
        message(FATAL_ERROR "${archive} did not unpack to ${prefix}")
      endif()
      file(TOUCH "${stamp}")
    endif()
  endif()
  set(ENV{TARVIK_QT_MINGW_PREFIX} "${prefix}")
endif()

set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
include("$ENV{TARVIK_QT_MINGW_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
