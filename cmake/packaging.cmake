# Debian packages of the install components (cmake/install.cmake), made by `cpack -G DEB`:
#   tolvenix         runtime: the programs, their modules, samples, man pages, menu entries
#   libtvxen600-6    library: the engine library and its private modules
#   libtvxen600-dev  development: headers, libtvxen600.so, pkg-config file, CMake package
# Library dependencies come from the binaries (dpkg-shlibdeps); the packages depend on one
# another at the same version. Packages install under /usr, whatever prefix the build has.
set(TOLVENIX_MAINTAINER "Tolvenix maintainers <maintainers@tolvenix.example>")
set(TOLVENIX_DEB_RELEASE 1)
set(TOLVENIX_DEB_VERSION ${PROJECT_VERSION}-${TOLVENIX_DEB_RELEASE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvenix)
set(CPACK_PACKAGE_VENDOR "Tolvenix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime library development)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOLVENIX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOLVENIX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds libtvxen600.so.6, which the runtime package's programs need, in the
# library package's staging folder; the dependency on that package is written below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/tvxen600)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_RUNTIME_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tolvenix)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# What the binaries do not name: Qt's X11 platform plugin for the windows, the SQLite driver
# that velmora opens its sample database with; PostgreSQL's driver for velmora's other choice.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "full-text search programs on the Tolvenix engine
The Tolvenix programs on the Tolvenix search engine: plexor, a browser for
published document collections; halvane, an HTTP search client; tvxsearch,
a collection's search program (CGI) and a small web search server; scriva,
a batch-script runner; stavik, a stemming-rules tester; tvxreg, a tool for
the registry hives; and the engine's sample programs quillon, morwen, dorvel
and velmora. The samples are in /usr/share/tolvenix/samples.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libtvxen600-6)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "Tolvenix full-text search engine library
libtvxen600 indexes folders of documents (text, HTML, XML, PDF, RTF, data
sources) and searches them with a request syntax of words, phrases,
connectors, wildcards, stemming, synonyms, regular expressions, date and
size conditions. It runs on Xapian. PDF files are read through a module of
its own that is loaded on the first PDF.")
# WordNet's data gives the synonyms of a search's words.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "wordnet-base")
# The shlibs file lets other packages' dpkg-shlibdeps find libtvxen600.so.6; the trigger runs
# ldconfig after the library is installed or removed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtvxen600-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Tolvenix full-text search engine library - development files
The headers of the Tolvenix search engine's interface (engine/*.h below
/usr/include/tolvenix), the libtvxen600.so link, a pkg-config file
(tolvenix-engine) and a CMake package (find_package(TolvenixEngine) gives
the target Tolvenix::Engine) for building programs against libtvxen600.")

# Each package's /usr/share/doc/<package>: copyright and changelog.Debian.gz.
string(TIMESTAMP TOLVENIX_YEAR "%Y" UTC)
string(TIMESTAMP TOLVENIX_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright
               ${PROJECT_BINARY_DIR}/packaging/debian/copyright @ONLY)
foreach(component runtime library development)
    string(TOUPPER ${component} upper)
    set(TOLVENIX_PACKAGE ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(folder ${PROJECT_BINARY_DIR}/packaging/debian/${TOLVENIX_PACKAGE})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${folder}/changelog.Debian
                   @ONLY)
    execute_process(COMMAND gzip -9nf ${folder}/changelog.Debian RESULT_VARIABLE gzip_failed)
    if(gzip_failed)
        message(FATAL_ERROR "gzip could not compress ${folder}/changelog.Debian")
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/packaging/debian/copyright
                  ${folder}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TOLVENIX_PACKAGE}
            COMPONENT ${component}
            EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
