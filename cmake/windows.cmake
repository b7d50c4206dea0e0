# Settings of the 32-bit Windows build (cmake/mingw-w64-i686.cmake), read by
# the top-level CMakeLists.txt before any target is made.
#
# Module files carry their plain names (Korvex.dll, TarselClient.dll,
# TarselPlatform.dll), as the host looks them up; no "lib" prefix.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")
# windows.h without its rarely used parts and without the min/max macros.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# The stand-ins export every function by its plain name: stdcall functions
# without their "@n" decoration, so that GetProcAddress finds them by name.
# Shared libraries are the stand-ins and the platform runtime; the plug-in is
# a module library whose exports its .def file lists. Nothing of the static
# runtimes is exported.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--export-all-symbols -Wl,--exclude-libs,ALL -Wl,--kill-at")
# The test suites need GoogleTest for this target, which Debian does not
# carry; the Windows programs are checked under Wine by test.sh instead.
set(IMPORTER_TESTS OFF CACHE BOOL "" FORCE)
set(IMPORTER_BENCH OFF CACHE BOOL "" FORCE)
