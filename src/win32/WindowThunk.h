// The window procedure of a window class whose windows each belong to one
// C++ object: the object passed as CreateWindowExW's last argument is kept
// in the window's GWLP_USERDATA from WM_NCCREATE on, and every message goes
// to its OnMessage. Owner has an HWND member m_hWnd (set here, before any
// other message) and LRESULT OnMessage(UINT, WPARAM, LPARAM); it befriends
// WindowThunk<Owner> when they are private, and clears GWLP_USERDATA before
// it destroys the window, so that late messages go to DefWindowProcW.
#pragma once

#include "win32/Win32.h"

namespace win32 {

template <class Owner>
struct WindowThunk {
  static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Owner*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      self = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->m_hWnd = hWnd;
    }
    return self ? self->OnMessage(message, wParam, lParam)
                : DefWindowProcW(hWnd, message, wParam, lParam);
  }
};

}  // namespace win32
