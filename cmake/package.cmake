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
# The default layout's wm line asks wmctrl; only a layout with GPU asks lspci.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wmctrl)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS pciutils)

# A native package keeps its changelog as changelog.gz beside the copyright file. Its date is
# that of the last commit (or SOURCE_DATE_EPOCH when set; scripts/source-date, which also
# knows it in a release tarball), so one commit always gives the same bytes;
# scripts/build-package dates the package's files the same way.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/source-date
                  OUTPUT_VARIABLE glimmerpaw_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE glimmerpaw_git_status ERROR_QUIET)
  if(glimmerpaw_git_status EQUAL 0 AND glimmerpaw_commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${glimmerpaw_commit_time})
  endif()
endif()
string(TIMESTAMP GLIMMERPAW_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog.in ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog
               @ONLY)
glimmerpaw_gzip(${GLIMMERPAW_DOCS_BINARY_DIR}/changelog ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz)
add_custom_target(glimmerpaw_changelog ALL DEPENDS ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz)
install(FILES ${GLIMMERPAW_DOCS_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
