# cmake -DMANIFEST=<build>/install_manifest.txt -DMADE=<build>/install_made_folders.txt
#       -P uninstall.cmake
# Removes every file the manifest lists, then the folders of ours that that leaves empty, and
# the folders the installation made (listed in MADE, see install-folders.cmake) once empty.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run the install first)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  if(IS_SYMLINK "$ENV{DESTDIR}${file}" OR EXISTS "$ENV{DESTDIR}${file}")
    message(STATUS "Removing $ENV{DESTDIR}${file}")
    file(REMOVE "$ENV{DESTDIR}${file}")
  else()
    message(STATUS "Already gone: $ENV{DESTDIR}${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# Only folders named for this program (the documentation and its examples) are ours;
# shared ones such as share/man/man1 stay even when empty.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(folder MATCHES "/glimmerpaw(/|$)")
    file(GLOB left LIST_DIRECTORIES true "$ENV{DESTDIR}${folder}/*" "$ENV{DESTDIR}${folder}/.*")
    if(NOT left AND IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      message(STATUS "Removing $ENV{DESTDIR}${folder}")
      file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}")
    endif()
  endif()
endforeach()

# Folders the installations made, deepest first, as long as nothing else has moved in.
if(MADE AND EXISTS "${MADE}")
  file(STRINGS "${MADE}" made)
  list(SORT made ORDER DESCENDING)
  set(kept "")
  foreach(folder IN LISTS made)
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      message(STATUS "Removing ${folder}")
      file(REMOVE_RECURSE "${folder}")
    elseif(IS_DIRECTORY "${folder}")
      message(STATUS "Keeping ${folder}: not empty")
      list(APPEND kept "${folder}")
    endif()
  endforeach()
  list(JOIN kept "\n" text)
  file(WRITE "${MADE}" "${text}")
endif()
