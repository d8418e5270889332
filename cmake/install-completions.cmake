# Installs the bash, zsh and fish completions where those shells search for the prefix
# installed to (see completion-dirs.cmake). Run at install time after install-folders.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/completion-dirs.cmake)
file(INSTALL DESTINATION "${glimmerpaw_bash_dir}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     RENAME glimmerpaw FILES "${glimmerpaw_completions}/glimmerpaw.bash")
file(INSTALL DESTINATION "${glimmerpaw_zsh_dir}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${glimmerpaw_completions}/_glimmerpaw")
file(INSTALL DESTINATION "${glimmerpaw_fish_dir}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES "${glimmerpaw_completions}/glimmerpaw.fish")
