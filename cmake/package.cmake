# The Debian package, built by `make package` (cpack -G DEB in build/release).
# Included from the top-level CMakeLists.txt after cmake/install.cmake.

set(GLIMMERPAW_MAINTAINER "glimmerpaw maintainers <maintainers@glimmerpaw.invalid>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glimmerpaw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GLIMMERPAW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-column banner of facts about the machine")
set(CPACK_PACKAGE_DESCRIPTION
    "glimmerpaw prints a banner with a distribution logo on the left and styled
lines on the right: user, host, uptime, shell, terminal, window manager,
memory, GPU, kernel and local IPv4 address. A per-user layout file and
colour file decide what is shown and how; 16-colour output and inline
pictures for terminals that draw them are available too.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLIMMERPAW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The GPU keyword reads lspci; the wm keyword needs wmctrl and a window manager.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS pciutils)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS wmctrl)

# A native package keeps its changelog as changelog.gz beside the copyright file.
string(TIMESTAMP GLIMMERPAW_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog.in ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog
               @ONLY)
glimmerpaw_gzip(${GLIMMERPAW_DOCS_BINARY_DIR}/changelog ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz)
add_custom_target(glimmerpaw_changelog ALL DEPENDS ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz)
install(FILES ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
