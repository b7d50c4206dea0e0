# The installed tree (`cmake --install build --prefix DIR`), read by the
# top-level CMakeLists.txt before any target is made:
#
#   DIR/bin/orcad-import                     the command-line host
#   DIR/lib/orcad-import/OrcadLayoutImporter.so
#   DIR/lib/orcad-import/libTarselPlatform.so, libKorvex.so, libTarselClient.so
#
# The plug-in, the platform runtime and the two stand-ins are private to
# orcad-import (no headers, no versioned names), so they share a folder of
# their own under the library folder. orcad-import finds the libraries
# through its RUNPATH and the plug-in by its own folder (app/importer_module.cpp),
# both relative to where it lies, so the tree can be moved as a whole. On
# Windows every DLL goes beside orcad-import.exe, where the system looks.
include(GNUInstallDirs)
if(WIN32)
  set(IMPORTER_INSTALL_MODULEDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(IMPORTER_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/orcad-import)
endif()
# The module folder as seen from the program's folder ("../lib/orcad-import").
set(importer_moduledir_full ${IMPORTER_INSTALL_MODULEDIR})
if(NOT IS_ABSOLUTE "${importer_moduledir_full}")
  set(importer_moduledir_full ${CMAKE_INSTALL_PREFIX}/${importer_moduledir_full})
endif()
file(RELATIVE_PATH IMPORTER_MODULEDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${importer_moduledir_full})

# importer_install_module(TARGET): a shared library or module of the tree,
# installed into the module folder. Import libraries of the Windows DLLs are
# for linking only and are left out.
function(importer_install_module target)
  install(TARGETS ${target}
    LIBRARY DESTINATION ${IMPORTER_INSTALL_MODULEDIR}
    RUNTIME DESTINATION ${IMPORTER_INSTALL_MODULEDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} EXCLUDE_FROM_ALL)
endfunction()
