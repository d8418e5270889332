# Run at install time before anything is installed: adds to glimmerpaw_made_list the folders
# (as on disk, DESTDIR included) that the installation is about to make, so that uninstall.cmake
# can remove them again once they are empty. Folders that were there stay.
include(${CMAKE_CURRENT_LIST_DIR}/completion-dirs.cmake)
# A staging folder inside the build folder (CPack's) is no installation to undo.
get_filename_component(build_dir "${glimmerpaw_made_list}" DIRECTORY)
string(FIND "$ENV{DESTDIR}" "${build_dir}/" at)
if(at EQUAL 0)
  return()
endif()
set(targets "${glimmerpaw_zsh_dir}" "${glimmerpaw_fish_dir}")
foreach(folder IN LISTS glimmerpaw_folders)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  list(APPEND targets "${folder}")
endforeach()

set(made "")
if(EXISTS "${glimmerpaw_made_list}")
  file(STRINGS "${glimmerpaw_made_list}" made)
endif()
# Walked up without DESTDIR, so that a DESTDIR the installation makes stays its caller's.
foreach(folder IN LISTS targets)
  while(NOT folder STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND made "$ENV{DESTDIR}${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${glimmerpaw_made_list}" "${text}")
