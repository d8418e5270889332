# Sets glimmerpaw_bash_dir, glimmerpaw_zsh_dir and glimmerpaw_fish_dir to the absolute
# folders (without DESTDIR) that the completions go to for CMAKE_INSTALL_PREFIX, unless they
# name folders already. Run at install time, where CMAKE_INSTALL_PREFIX is the prefix being
# installed to.
# - bash-completion searches share/bash-completion/completions under every prefix;
# - zsh searches share/zsh/site-functions, but Debian's zsh under /usr only
#   share/zsh/vendor-completions, so that one is chosen for /usr on Debian alone
#   (glimmerpaw_debian_marker names the file that tells a Debian system);
# - fish searches share/fish/vendor_completions.d under /usr and ~/.local, but Debian's fish
#   nothing under /usr/local: for /usr/local fish's own /etc/fish/completions serves.
if(NOT DEFINED glimmerpaw_debian_marker)
  set(glimmerpaw_debian_marker /etc/debian_version)
endif()
set(bash_default share/bash-completion/completions)
set(zsh_default share/zsh/site-functions)
set(fish_default share/fish/vendor_completions.d)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS "${glimmerpaw_debian_marker}")
  set(zsh_default share/zsh/vendor-completions)
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(fish_default /etc/fish/completions)
endif()
foreach(shell bash zsh fish)
  if(NOT glimmerpaw_${shell}_dir)
    set(glimmerpaw_${shell}_dir ${${shell}_default})
  endif()
  if(NOT IS_ABSOLUTE "${glimmerpaw_${shell}_dir}")
    set(glimmerpaw_${shell}_dir "${CMAKE_INSTALL_PREFIX}/${glimmerpaw_${shell}_dir}")
  endif()
endforeach()
