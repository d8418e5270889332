# Run at install time before anything is installed: sets glimmerpaw_made_folders to the
# folders (without DESTDIR) that the installation is about to make. Folders that were there
# stay as they are; install-record.cmake gives the new ones their modes and records them.
include(${CMAKE_CURRENT_LIST_DIR}/completion-dirs.cmake)
set(targets "${glimmerpaw_bash_dir}" "${glimmerpaw_zsh_dir}" "${glimmerpaw_fish_dir}")
foreach(folder IN LISTS glimmerpaw_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  list(APPEND targets "${folder}")
endforeach()

set(glimmerpaw_made_folders "")
# Walked up without DESTDIR, so that a DESTDIR the installation makes stays its caller's.
foreach(folder IN LISTS targets)
  while(NOT folder STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND glimmerpaw_made_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES glimmerpaw_made_folders)
