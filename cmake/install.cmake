# What `cmake --install` puts where: the program, its manual page, the shell completions
# and the documentation. Included from the top-level CMakeLists.txt.
include(GNUInstallDirs)

# Where each shell's completion goes is chosen when installing, for the prefix installed to
# (`cmake --install --prefix` may differ from the configured one): see
# completion-dirs.cmake. A packager for another layout names the folders.
foreach(shell BASH ZSH FISH)
  string(TOLOWER ${shell} name)
  set(GLIMMERPAW_${shell}_COMPLETIONS "" CACHE STRING
      "Folder for the ${name} completion (relative to the prefix, or absolute); empty chooses by the prefix")
endforeach()
# Before anything is installed: which of the folders the installation writes to are missing,
# so that they get their modes and `make uninstall` removes them (see install-folders.cmake).
install(CODE "set(glimmerpaw_folders [[${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}/docs/examples]])
set(glimmerpaw_bash_dir [[${GLIMMERPAW_BASH_COMPLETIONS}]])
set(glimmerpaw_zsh_dir [[${GLIMMERPAW_ZSH_COMPLETIONS}]])
set(glimmerpaw_fish_dir [[${GLIMMERPAW_FISH_COMPLETIONS}]])")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-folders.cmake)

install(TARGETS glimmerpaw RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants manual pages and changelogs compressed with gzip -9n: no name or time stamp
# inside, so that the same source always gives the same bytes.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(glimmerpaw_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${GZIP_EXECUTABLE} ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

set(GLIMMERPAW_DOCS_BINARY_DIR ${PROJECT_BINARY_DIR}/docs)
file(MAKE_DIRECTORY ${GLIMMERPAW_DOCS_BINARY_DIR})
glimmerpaw_gzip(${PROJECT_SOURCE_DIR}/docs/glimmerpaw.1 ${GLIMMERPAW_DOCS_BINARY_DIR}/glimmerpaw.1.gz)
add_custom_target(glimmerpaw_man ALL DEPENDS ${GLIMMERPAW_DOCS_BINARY_DIR}/glimmerpaw.1.gz)
install(FILES ${GLIMMERPAW_DOCS_BINARY_DIR}/glimmerpaw.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Each completion where its shell searches for the prefix installed to.
install(CODE "set(glimmerpaw_completions [[${PROJECT_SOURCE_DIR}/completions]])")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-completions.cmake)

# The README and what it links to, at the same places relative to it as in the source tree.
install(FILES README.md debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB GLIMMERPAW_DOC_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES docs/install.md docs/logos.md docs/reliability.md ${GLIMMERPAW_DOC_PICTURES}
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY docs/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/examples)

# `make uninstall`'s removal, also as a target of the build folder, for its prefix.
add_custom_target(uninstall
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/install --uninstall ${CMAKE_INSTALL_PREFIX}
  COMMENT "Removing what was installed under ${CMAKE_INSTALL_PREFIX}"
  VERBATIM)
