// <windows.h> for the front end. It defines GetProfileString, GetProfileInt
// and WriteProfileString as macros for their W forms, which would rename
// ISettingsStore's methods in the files that include it but not in the core
// that calls them; so they are undone here, and the front end includes this
// file instead. The front end speaks only the wide calls.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef GetProfileString
#undef GetProfileInt
#undef WriteProfileString
