# What a Windows build needs beside its executables at run time: the MinGW runtime DLLs
# (libstdc++-6, libgcc_s_seh-1, libwinpthread-1, as the compiler itself finds them) in
# TARVIK_MINGW_RUNTIME_DLLS, and the prefix of the Qt it was built against in TARVIK_QT_PREFIX.
set(TARVIK_MINGW_RUNTIME_DLLS)
foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the MinGW runtime ${name} was not found (${path})")
  endif()
  get_filename_component(path "${path}" REALPATH)
  list(APPEND TARVIK_MINGW_RUNTIME_DLLS ${path})
endforeach()

get_filename_component(TARVIK_QT_PREFIX "${Qt6Core_DIR}/../../.." ABSOLUTE)
