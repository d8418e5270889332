# Run with cmake -P: writes OUTPUT, a C++ source holding every file of FILES ("|"-separated)
# as a byte array. Byte arrays need no escaping and have no length limit in the compilers.
string(REPLACE "|" ";" files "${FILES}")
set(body "")
set(table "")
set(index 0)
foreach(path IN LISTS files)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  if(size GREATER 0)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  else()
    set(bytes "0")
  endif()
  string(APPEND body "alignas(8) constexpr unsigned char kFile${index}[] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(table "    {{}, nullptr, 0},\n")
endif()
set(content "// Generated at build time from the asset files; do not edit.
#include \"sys/embedded.hpp\"

namespace ${NAMESPACE} {
namespace {
${body}
constexpr sys::EmbeddedFile kFiles[] = {
${table}};
}  // namespace

std::span<const sys::EmbeddedFile> Files() {
  return {kFiles, ${index}};
}
}  // namespace ${NAMESPACE}
")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
