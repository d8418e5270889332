#pragma once

#include <string>
#include <string_view>

namespace sys {

// `text` as valid UTF-8 without its control characters: each byte that is not part of a valid
// sequence becomes U+FFFD, then C0 (U+0000-U+001F), DEL and C1 (U+0080-U+009F) go. For text
// from outside (tools, the environment, system files) that must not drive the terminal it is
// written to: as the result is whole characters only, no two results written side by side,
// and nothing a terminal reads as 8-bit C1 (a lone 0x9B is CSI to some), can form a control.
std::string WithoutControls(std::string_view text);

}  // namespace sys
