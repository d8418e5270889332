# cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
# Removes every file the manifest lists, then the folders of ours that that leaves empty.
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
    file(GLOB left "$ENV{DESTDIR}${folder}/*")
    if(NOT left AND IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      message(STATUS "Removing $ENV{DESTDIR}${folder}")
      file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}")
    endif()
  endif()
endforeach()
