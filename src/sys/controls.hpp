#pragma once

#include <string>
#include <string_view>

namespace sys {

// `text` without its control characters: C0 (U+0000-U+001F), DEL and C1 (U+0080-U+009F,
// as the two-byte UTF-8 sequences that encode them). Bytes that are not valid UTF-8 are kept
// as they are, except that a removal never leaves a lone 0xC2 before a byte 0x80-0x9F: the
// pair would be a C1 control of the removal's making. For text from outside (tools, the
// environment, system files) that must not drive the terminal it is written to.
std::string WithoutControls(std::string_view text);

}  // namespace sys
