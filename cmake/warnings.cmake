# Warning flags as an interface target, so every target of ours opts in the same way.
add_library(glimmerpaw_warnings INTERFACE)
target_compile_options(glimmerpaw_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(GLIMMERPAW_WERROR)
  target_compile_options(glimmerpaw_warnings INTERFACE -Werror)
  # GCC 12 optimising `"text" + std::string` inlines the copy into a memcpy it then takes for
  # overlapping (its bug 105651): shown, but not fatal.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(glimmerpaw_warnings INTERFACE -Wno-error=restrict)
  endif()
endif()
