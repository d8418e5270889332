# Run at install time after everything is installed. The folders the installation made
# (install-folders.cmake) get mode 0755 whatever the installer's umask, so that every user
# can read the manual page, the completions and the documentation. When
# glimmerpaw_install_record names a file (scripts/install does), what was installed is
# written to it, one "dir PATH" or "file PATH" a line, without DESTDIR.
foreach(folder IN LISTS glimmerpaw_made_folders)
  file(CHMOD "$ENV{DESTDIR}${folder}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

if(glimmerpaw_install_record)
  set(lines "")
  foreach(folder IN LISTS glimmerpaw_made_folders)
    string(APPEND lines "dir ${folder}\n")
  endforeach()
  # The installed files as CMake lists them, without DESTDIR.
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(APPEND lines "file ${file}\n")
  endforeach()
  file(WRITE "${glimmerpaw_install_record}" "${lines}")
endif()
