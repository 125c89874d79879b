#include "win32/MapCanvas.h"

// After Win32.h (through MapCanvas.h), which sets the wide names.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "dialog/ReasonText.h"
#include "win32/WideText.h"

namespace {

constexpr wchar_t kClassName[] = L"TessaryMapCanvas";
constexpr UINT_PTR kPollTimer = 1;
// A press becomes a drag of the rectangle once the pointer moved this far
// (96-dpi pixels): a click alone draws nothing.
constexpr double kDragStart = 3.0;
// Each wheel notch (WHEEL_DELTA) zooms by this much; keys zoom twice as far.
constexpr double kWheelStep = 1.25;

COLORREF ColourOf(uint32_t pixel) {
  return RGB(view::RedOf(pixel), view::GreenOf(pixel), view::BlueOf(pixel));
}

view::ScreenPoint PointOf(LPARAM lParam) {
  return {double(GET_X_LPARAM(lParam)), double(GET_Y_LPARAM(lParam))};
}

}  // namespace

CMapCanvas::CMapCanvas(HINSTANCE hInstance, HWND parent, int nId) {
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof cls;
  if (!GetClassInfoExW(hInstance, kClassName, &cls)) {
    cls.lpfnWndProc = win32::WindowThunk<CMapCanvas>::Proc;
    cls.hInstance = hInstance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = kClassName;
    // No background brush and no CS_HREDRAW: every paint covers the whole
    // client area from the memory bitmap, so nothing flickers.
    RegisterClassExW(&cls);
  }
  m_viewport.width = 1;
  m_viewport.height = 1;
  m_hWnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 1, 1,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), hInstance,
                           this);
  m_hTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, hInstance, nullptr);
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(m_hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

CMapCanvas::~CMapCanvas() {
  if (m_hWnd) {
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
}

LRESULT CMapCanvas::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_SIZE:
      // Minimised, the window has no pixels and the view keeps its own.
      if (wParam != SIZE_MINIMIZED) OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      OnMouseDown(message == WM_LBUTTONDOWN, wParam, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      OnMouseUp(PointOf(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      m_drag = Drag::kNone;
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, m_drag == Drag::kPan ? IDC_SIZEALL : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_MOUSEWHEEL:
      OnWheel(wParam, lParam);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (OnKey(wParam)) return 0;
      break;
    case WM_TIMER:
      if (wParam == kPollTimer) Poll();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CMapCanvas::Invalidate() { InvalidateRect(m_hWnd, nullptr, FALSE); }

void CMapCanvas::SetPicture(std::unique_ptr<view::CLibraryPicture> picture) {
  KillTimer(m_hWnd, kPollTimer);
  m_pollMs = 0;
  m_picture = std::move(picture);
  m_frames.NewPicture();
  if (m_picture) {
    // Once the canvas has its size, a new library is shown whole.
    if (m_bFitted || m_viewport.width > 1 || m_viewport.height > 1) {
      m_bFitted = true;
      ShowWholeLibrary();
    }
    m_picture->StartOverviews({m_viewport.centreX, m_viewport.centreY});
    PollEvery(m_frames.IntervalMs());
  }
  Invalidate();
}

void CMapCanvas::SetViewport(const view::Viewport& v) {
  if (!v.Valid()) return;
  m_viewport = v;
  Invalidate();
}

void CMapCanvas::ShowWholeLibrary() {
  if (!m_picture) return;
  SetViewport(view::FitBox(m_picture->Extent(), m_viewport.width, m_viewport.height));
}

void CMapCanvas::CentreOn(view::GroundPoint g) {
  view::Viewport v = m_viewport;
  v.centreX = g.x;
  v.centreY = g.y;
  SetViewport(v);
}

void CMapCanvas::ShowBox(const view::GroundBox& box) {
  SetViewport(view::FitBox(box, m_viewport.width, m_viewport.height));
}

void CMapCanvas::SetOverlays(view::Overlays overlays) {
  m_overlays = std::move(overlays);
  Invalidate();
}

// The workers render nothing here: they only fill the overviews and tiles.
// The timer asks how far they are and repaints whenever they made
// something new: a tile a frame still waited for, a file found changed
// since it was drawn, a folder that went or came back. Once all is drawn
// it asks less often.
void CMapCanvas::Poll() {
  if (!m_picture) return;
  const view::OverviewProgress progress = m_picture->Progress();
  if (onProgress) onProgress(progress);
  if (m_frames.Changed(progress, m_picture->Generation())) Invalidate();
  if (m_pollMs != m_frames.IntervalMs()) PollEvery(m_frames.IntervalMs());
}

void CMapCanvas::PollEvery(int ms) {
  m_pollMs = SetTimer(m_hWnd, kPollTimer, UINT(ms), nullptr) != 0 ? ms : 0;
}

void CMapCanvas::OnSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  m_viewport = view::Resized(m_viewport, width, height);
  if (!m_bFitted && m_picture) {
    m_bFitted = true;
    ShowWholeLibrary();
  }
  Invalidate();
}

// The process is aware of each monitor's DPI, so the client area is in the
// screen's own pixels and the view is rendered at them, never stretched.
void CMapCanvas::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(m_hWnd, &paint);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int32_t w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) {
    EndPaint(m_hWnd, &paint);
    return;
  }
  if (w != m_viewport.width || h != m_viewport.height) m_viewport = view::Resized(m_viewport, w, h);
  // Drawn whole into a memory bitmap first, then copied in one go.
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP frame = CreateCompatibleBitmap(dc, w, h);
  const HGDIOBJ previousBitmap = SelectObject(memory, frame);
  view::RenderReport report;
  if (!m_picture || !m_picture->Render(m_viewport, {}, &m_buffer, &report)) {
    const HBRUSH brush = CreateSolidBrush(ColourOf(view::kNoTileColour));
    FillRect(memory, &client, brush);
    DeleteObject(brush);
  } else {
    m_frames.Drawn(report.complete);
    if (!report.complete && m_pollMs != view::kBusyPollMs) PollEvery(view::kBusyPollMs);
    view::DrawOverlays(m_viewport, m_overlays, &m_buffer, &report.labels);
    // The buffer is a top-down 32-bit DIB as it is (view/PixelBuffer.h).
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_buffer.width;
    info.bmiHeader.biHeight = -m_buffer.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(memory, 0, 0, DWORD(m_buffer.width), DWORD(m_buffer.height), 0, 0, 0,
                      UINT(m_buffer.height), m_buffer.pixels.data(), &info, DIB_RGB_COLORS);
    // The core draws no glyphs: its labels are written here, in the window's
    // font, with a pale halo that keeps them readable over any part of the map.
    const HGDIOBJ previousFont = m_hFont ? SelectObject(memory, m_hFont) : nullptr;
    SetBkMode(memory, TRANSPARENT);
    const int halo = std::max(1, int(std::lround(m_scale)));
    for (const view::Label& label : report.labels) {
      const std::wstring text = win32::Widen(label.text);
      const bool centred =
          label.kind == view::Label::Kind::kScaleBar || label.kind == view::Label::Kind::kSheetNumber;
      SetTextAlign(memory, TA_BASELINE | (centred ? TA_CENTER : TA_LEFT) | TA_NOUPDATECP);
      const int x = int(std::lround(label.at.x)), y = int(std::lround(label.at.y));
      SetTextColor(memory, RGB(255, 255, 255));
      for (const POINT d : {POINT{-halo, 0}, POINT{halo, 0}, POINT{0, -halo}, POINT{0, halo}}) {
        TextOutW(memory, x + d.x, y + d.y, text.c_str(), int(text.size()));
      }
      SetTextColor(memory, RGB(0, 0, 0));
      TextOutW(memory, x, y, text.c_str(), int(text.size()));
    }
    if (previousFont) SelectObject(memory, previousFont);
  }
  BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previousBitmap);
  DeleteObject(frame);
  DeleteDC(memory);
  EndPaint(m_hWnd, &paint);
}

void CMapCanvas::OnMouseDown(bool left, WPARAM keys, view::ScreenPoint at) {
  SetFocus(m_hWnd);  // the keys come here from now on
  SetCapture(m_hWnd);
  m_pressAt = m_lastAt = at;
  // Drag with the right or middle button, or with Ctrl held, to pan; the
  // left button edits the rectangle.
  if (!left || (keys & MK_CONTROL)) {
    m_drag = Drag::kPan;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    return;
  }
  m_rectDrag = view::BeginDrag(m_viewport, m_overlays.rect, at);
  m_drag = Drag::kPending;
}

void CMapCanvas::OnMouseMove(view::ScreenPoint at) {
  if (onCursorMoved) onCursorMoved(m_viewport.ToGround(at));
  switch (m_drag) {
    case Drag::kPan:
      SetViewport(view::DragBy(m_viewport, at.x - m_lastAt.x, at.y - m_lastAt.y));
      break;
    case Drag::kPending:
      if (std::hypot(at.x - m_pressAt.x, at.y - m_pressAt.y) < kDragStart * m_scale) break;
      m_drag = Drag::kRectangle;
      [[fallthrough]];
    case Drag::kRectangle:
      if (onRectangleDragged) onRectangleDragged(view::DragTo(m_rectDrag, m_viewport, at), false);
      break;
    case Drag::kNone: {
      // A tile that cannot be read says why under the pointer.
      view::TileInfo tile;
      std::wstring tip;
      if (m_picture && m_picture->TileAt(m_viewport.ToGround(at), &tile) &&
          tile.state == view::TileState::kUnreadable) {
        tip = win32::Widen(tile.path + ": " + FileReasonText(tile.reason));
      }
      if (tip != m_tipText) {
        m_tipText = std::move(tip);
        TOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
        tool.lpszText = m_tipText.data();
        SendMessageW(m_hTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(m_hTip, TTM_ACTIVATE, m_tipText.empty() ? FALSE : TRUE, 0);
      }
      break;
    }
  }
  m_lastAt = at;
}

void CMapCanvas::OnMouseUp(view::ScreenPoint at) {
  const Drag drag = m_drag;
  m_drag = Drag::kNone;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (drag == Drag::kRectangle && onRectangleDragged) {
    onRectangleDragged(view::DragTo(m_rectDrag, m_viewport, at), true);
  }
}

// The wheel zooms about the point under the cursor; the message gives it
// in screen coordinates.
void CMapCanvas::OnWheel(WPARAM wParam, LPARAM lParam) {
  const double notches = GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA);
  if (notches == 0) return;
  POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(m_hWnd, &at);
  SetViewport(view::ZoomAbout(m_viewport, {double(at.x), double(at.y)}, std::pow(kWheelStep, notches)));
}

bool CMapCanvas::OnKey(WPARAM key) {
  const view::ScreenPoint centre{m_viewport.width / 2.0, m_viewport.height / 2.0};
  const double stepX = m_viewport.width / 4.0, stepY = m_viewport.height / 4.0;
  switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
      SetViewport(view::ZoomAbout(m_viewport, centre, kWheelStep * kWheelStep));
      return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      SetViewport(view::ZoomAbout(m_viewport, centre, 1 / (kWheelStep * kWheelStep)));
      return true;
    case VK_LEFT: SetViewport(view::DragBy(m_viewport, stepX, 0)); return true;
    case VK_RIGHT: SetViewport(view::DragBy(m_viewport, -stepX, 0)); return true;
    case VK_UP: SetViewport(view::DragBy(m_viewport, 0, stepY)); return true;
    case VK_DOWN: SetViewport(view::DragBy(m_viewport, 0, -stepY)); return true;
    case VK_HOME: ShowWholeLibrary(); return true;
    default: return false;
  }
}
