# Installing the programs, the engine and its development files, the samples and the desktop
# integration under GNU install directories (cmake --install, and the packages of
# cmake/packaging.cmake). Three components, one package each:
#   runtime      the programs, their own modules, the samples, man pages, desktop files, icons
#   library      libtvxen600.so.6 and the engine's private modules
#   development  the engine's headers, the libtvxen600.so link, pkg-config file, CMake package
include(GNUInstallDirs)

# Private modules (platform/privatemodule.h) are found from the running program's folder:
# <prefix>/bin/../<libdir>/tolvenix.
set(TOLVENIX_PRIVATE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/tolvenix)
# The machine's registry hives are in <sysconfdir>/tolvenix of the installation a program runs
# from (platform/registry.h), placed from its prefix as GNUInstallDirs places SYSCONFDIR.
target_compile_definitions(tolvenix_platform PRIVATE
    TOLVENIX_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
    TOLVENIX_INSTALL_SYSCONFDIR="${CMAKE_INSTALL_SYSCONFDIR}")

# Installed programs and modules find libtvxen600.so.6 through a run path relative to their
# own file, so an installation under any prefix works without ldconfig.
file(RELATIVE_PATH tolvenix_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH tolvenix_module_to_lib /prefix/${TOLVENIX_PRIVATE_MODULE_DIR}
     /prefix/${CMAKE_INSTALL_LIBDIR})

# The programs; morwen, dorvel and velmora when they are part of the build.
set(tolvenix_installed_programs)
foreach(program plexor stavik scriva halvane quillon morwen dorvel velmora tvxsearch tvxreg)
    if(TARGET ${program})
        list(APPEND tolvenix_installed_programs ${program})
    endif()
endforeach()
set_target_properties(${tolvenix_installed_programs} PROPERTIES
    INSTALL_RPATH "\$ORIGIN/${tolvenix_bin_to_lib}")
install(TARGETS ${tolvenix_installed_programs}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

# The programs' own modules, and the engine's.
set(tolvenix_program_modules)
foreach(module tvxsearchserve morwen_windows)
    if(TARGET ${module})
        list(APPEND tolvenix_program_modules ${module})
    endif()
endforeach()
set_target_properties(tvxen600pdf ${tolvenix_program_modules} PROPERTIES
    INSTALL_RPATH "\$ORIGIN/${tolvenix_module_to_lib}")
install(TARGETS ${tolvenix_program_modules}
        LIBRARY DESTINATION ${TOLVENIX_PRIVATE_MODULE_DIR} COMPONENT runtime)
install(TARGETS tvxen600pdf
        LIBRARY DESTINATION ${TOLVENIX_PRIVATE_MODULE_DIR} COMPONENT library)

# The engine: libtvxen600.so.6 (and its full version) for programs, the libtvxen600.so link
# for building against it.
install(TARGETS tvxen600
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development)

# The engine's interface: engine/*.h, included as "engine/<header>.h" below
# <includedir>/tolvenix.
file(GLOB tolvenix_engine_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.h)
install(FILES ${tolvenix_engine_headers}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvenix/engine COMPONENT development)

# pkg-config: written when installing, so that it names the prefix installed to (a package's
# /usr, or cmake --install --prefix).
set(tolvenix_pc_file ${PROJECT_BINARY_DIR}/packaging/tolvenix-engine.pc)
install(CODE "
    set(TOLVENIX_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(TOLVENIX_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(TOLVENIX_PC_VERSION \"${PROJECT_VERSION}\")
    set(TOLVENIX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/tolvenix-engine.pc.in\"
                   \"${tolvenix_pc_file}\" @ONLY)"
    COMPONENT development)
install(FILES ${tolvenix_pc_file}
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The CMake package: find_package(TolvenixEngine) gives Tolvenix::Engine, found relative to
# the package's own folder.
include(CMakePackageConfigHelpers)
set(tolvenix_cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/TolvenixEngine)
file(RELATIVE_PATH TOLVENIX_PACKAGE_TO_PREFIX /prefix/${tolvenix_cmake_package_dir} /prefix)
set(TOLVENIX_PACKAGE_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(TOLVENIX_PACKAGE_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(TOLVENIX_PACKAGE_SONAME libtvxen600.so.6)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cmake/TolvenixEngineConfig.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/TolvenixEngineConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/TolvenixEngineConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/TolvenixEngineConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/TolvenixEngineConfigVersion.cmake
        DESTINATION ${tolvenix_cmake_package_dir} COMPONENT development)

# The samples: the collection, documents, library, scripts, rules and index libraries; the
# sample database when velmora builds it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvenix/samples COMPONENT runtime)
if(TARGET velmora_sample_database)
    install(FILES ${PROJECT_BINARY_DIR}/sample-database/sample.db
            DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvenix/samples/database COMPONENT runtime)
endif()

# The machine's registry hives' folder, <sysconfdir>/tolvenix of the prefix installed to, worked
# out when installing (cmake --install --prefix, CPack's /usr) by the rule the programs follow
# (platform::machineHiveFolderOf): /etc/tolvenix for /usr and /, /etc/opt/... for a prefix
# below /opt, <prefix>/etc/tolvenix otherwise; an absolute SYSCONFDIR as it is.
install(CODE "
    set(tolvenix_sysconfdir \"${CMAKE_INSTALL_SYSCONFDIR}\")
    string(REGEX REPLACE \"(.)/+\$\" \"\\\\1\" tolvenix_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(IS_ABSOLUTE \"\${tolvenix_sysconfdir}\")
        set(tolvenix_hive_dir \"\${tolvenix_sysconfdir}/tolvenix\")
    elseif(tolvenix_prefix STREQUAL \"/\" OR tolvenix_prefix STREQUAL \"/usr\")
        set(tolvenix_hive_dir \"/\${tolvenix_sysconfdir}/tolvenix\")
    elseif(tolvenix_prefix MATCHES \"^/opt/\" AND NOT tolvenix_prefix MATCHES \"^/opt/homebrew/\")
        set(tolvenix_hive_dir \"/\${tolvenix_sysconfdir}\${tolvenix_prefix}/tolvenix\")
    else()
        set(tolvenix_hive_dir \"\${tolvenix_prefix}/\${tolvenix_sysconfdir}/tolvenix\")
    endif()
    message(STATUS \"Installing: \$ENV{DESTDIR}\${tolvenix_hive_dir}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${tolvenix_hive_dir}\")"
    COMPONENT runtime)

# Man pages, written in scdoc (packaging/man/NAME.SECTION.scd), built into
# <build>/packaging/man/NAME.SECTION.gz. Without scdoc they are left out, with a note.
find_program(TOLVENIX_SCDOC scdoc)
file(GLOB tolvenix_man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/*.scd)
if(TOLVENIX_SCDOC)
    set(tolvenix_man_pages)
    foreach(source ${tolvenix_man_sources})
        get_filename_component(page ${source} NAME_WLE)  # plexor.1
        string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
        set(output ${PROJECT_BINARY_DIR}/packaging/man/${page}.gz)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/man
            COMMAND sh -c "'${TOLVENIX_SCDOC}' < '${source}' | gzip -9n > '${output}.new'"
            COMMAND ${CMAKE_COMMAND} -E rename ${output}.new ${output}
            DEPENDS ${source}
            COMMENT "Writing the man page ${page}"
            VERBATIM)
        list(APPEND tolvenix_man_pages ${output})
        install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
                COMPONENT runtime)
    endforeach()
    add_custom_target(tolvenix_man_pages ALL DEPENDS ${tolvenix_man_pages})
else()
    message(STATUS "scdoc was not found: the man pages are not built or installed")
endif()

# Menu entries and icons (hicolor theme: 48 and 128 pixel PNG, SVG) of the window programs.
foreach(program plexor halvane quillon morwen dorvel velmora)
    if(NOT TARGET ${program})
        continue()
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/desktop/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${program}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
    foreach(size 48 128)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${program}-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${program}.png COMPONENT runtime)
    endforeach()
endforeach()

# The installation tested as a user and a developer meet it (packaging/tests/install-test).
if(TOLVENIX_TESTS)
    set(tolvenix_window_programs)
    foreach(program plexor halvane quillon morwen dorvel velmora)
        if(TARGET ${program})
            list(APPEND tolvenix_window_programs ${program})
        endif()
    endforeach()
    add_test(NAME install_into_a_prefix
             COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/tests/install-test ${PROJECT_SOURCE_DIR}
                     ${PROJECT_BINARY_DIR})
    string(REPLACE ";" "," tolvenix_programs_text "${tolvenix_installed_programs}")
    string(REPLACE ";" "," tolvenix_window_programs_text "${tolvenix_window_programs}")
    set_tests_properties(install_into_a_prefix PROPERTIES
        LABELS "install;slow"
        TIMEOUT 900
        ENVIRONMENT "TOLVENIX_PROGRAMS=${tolvenix_programs_text};TOLVENIX_WINDOW_PROGRAMS=${tolvenix_window_programs_text};BINDIR=${CMAKE_INSTALL_BINDIR};LIBDIR=${CMAKE_INSTALL_LIBDIR};INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR};DATADIR=${CMAKE_INSTALL_DATADIR};MANDIR=${CMAKE_INSTALL_MANDIR}")
    # Each window program started as the desktop menu starts it, from an installation.
    add_test(NAME installed_programs_start_from_the_menu
             COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/tests/menu-start-test
                     ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    set_tests_properties(installed_programs_start_from_the_menu PROPERTIES
        LABELS "install;slow"
        TIMEOUT 600
        ENVIRONMENT "TOLVENIX_WINDOW_PROGRAMS=${tolvenix_window_programs_text};BINDIR=${CMAKE_INSTALL_BINDIR};DATADIR=${CMAKE_INSTALL_DATADIR}")
endif()

# Debian packages of these components (make package).
include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
