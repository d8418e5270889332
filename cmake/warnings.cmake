# Warning flags as an interface target, so every target of ours opts in the same way.
add_library(glimmerpaw_warnings INTERFACE)
target_compile_options(glimmerpaw_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(GLIMMERPAW_WERROR)
  target_compile_options(glimmerpaw_warnings INTERFACE -Werror)
endif()
