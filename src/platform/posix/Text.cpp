// The POSIX half of platform/Text.h.
#include "platform/Text.h"

namespace platform {

// POSIX has no system ANSI code page. The earlier tool's catalogues were
// written on Traditional Chinese Windows, code page 950 (Big5), whose lead
// bytes are 0x81 to 0xFE; reading them so makes a legacy catalogue split and
// match here exactly as on such a system.
bool IsLegacyLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace platform
