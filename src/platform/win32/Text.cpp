// The Windows half of platform/Text.h.
#include "platform/Text.h"

#include <windows.h>

namespace platform {

bool IsLegacyLeadByte(unsigned char byte) { return ::IsDBCSLeadByteEx(CP_ACP, byte) != 0; }

}  // namespace platform
