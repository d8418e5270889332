# Sets glimmerpaw_zsh_dir and glimmerpaw_fish_dir to the absolute folders (without DESTDIR)
# that the completions go to for CMAKE_INSTALL_PREFIX, unless they name folders already.
# Run at install time, where CMAKE_INSTALL_PREFIX is the prefix being installed to.
# - Debian's zsh searches share/zsh/vendor-completions under /usr and
#   share/zsh/site-functions under /usr/local;
# - Debian's fish searches share/fish/vendor_completions.d under /usr and ~/.local but
#   nothing under /usr/local: for /usr/local its system-wide /etc/fish/completions serves.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zsh_default share/zsh/vendor-completions)
  set(fish_default share/fish/vendor_completions.d)
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(zsh_default share/zsh/site-functions)
  set(fish_default /etc/fish/completions)
else()
  set(zsh_default share/zsh/site-functions)
  set(fish_default share/fish/vendor_completions.d)
endif()
foreach(shell zsh fish)
  if(NOT glimmerpaw_${shell}_dir)
    set(glimmerpaw_${shell}_dir ${${shell}_default})
  endif()
  if(NOT IS_ABSOLUTE "${glimmerpaw_${shell}_dir}")
    set(glimmerpaw_${shell}_dir "${CMAKE_INSTALL_PREFIX}/${glimmerpaw_${shell}_dir}")
  endif()
endforeach()
