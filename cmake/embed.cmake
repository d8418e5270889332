# glimmerpaw_embed(OUTPUT <file.cpp> NAMESPACE <ns> FILES <files...>)
# Generates a source that defines, in <ns>, `std::span<const sys::EmbeddedFile> Files()`:
# one entry per file, named by its base name, sorted by name. The source is regenerated
# whenever one of the files (or the generator) changes.
set(GLIMMERPAW_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed-files.cmake)

function(glimmerpaw_embed)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  list(SORT ARG_FILES)
  string(REPLACE ";" "|" files_arg "${ARG_FILES}")
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARG_OUTPUT} -DNAMESPACE=${ARG_NAMESPACE}
            "-DFILES=${files_arg}" -P ${GLIMMERPAW_EMBED_SCRIPT}
    DEPENDS ${ARG_FILES} ${GLIMMERPAW_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_NAMESPACE}"
    VERBATIM)
endfunction()
