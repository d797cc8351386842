# Installing the programs, the engine and its development files, the samples and the desktop
# integration under GNU install directories (cmake --install, and the packages of
# cmake/packaging.cmake).
include(GNUInstallDirs)

# Private modules (platform/privatemodule.h) are found from the running program's folder:
# <prefix>/bin/../<libdir>/tolvenix.
set(TOLVENIX_PRIVATE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tolvenix)
target_compile_definitions(tolvenix_platform PRIVATE
    TOLVENIX_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}")
