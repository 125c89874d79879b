// The map window's picture as a child window: blits what the view core
// renders with GDI, double-buffered, and turns the mouse, the wheel, the
// keys and resizing into new viewports and rectangle drags. Every rule
// (zoom about the cursor, hit tests, drags) is the core's (src/view); this
// window only forwards and draws, as the Qt front end's canvas does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "view/Overlays.h"
#include "view/Picture.h"
#include "view/PixelBuffer.h"
#include "view/RectEdit.h"
#include "view/Viewport.h"
#include "win32/Win32.h"
#include "win32/WindowThunk.h"

class CMapCanvas {
 public:
  // A child of parent with control id nId, at the parent's origin and size 1 x 1
  // until laid out; font draws the labels (borrowed, may change).
  CMapCanvas(HINSTANCE hInstance, HWND parent, int nId);
  ~CMapCanvas();
  CMapCanvas(const CMapCanvas&) = delete;
  CMapCanvas& operator=(const CMapCanvas&) = delete;

  HWND Handle() const { return m_hWnd; }
  void SetFont(HFONT font) { m_hFont = font; }
  // The screen's pixels a 96-dpi pixel takes (1.5 at 150 %).
  void SetScale(double scale) { m_scale = scale; }

  // Shows the library's picture (owned from here on; null: none) and starts
  // its overviews off this thread, nearest the view's centre first.
  void SetPicture(std::unique_ptr<view::CLibraryPicture> picture);

  const view::Viewport& Viewport() const { return m_viewport; }
  void SetViewport(const view::Viewport& v);
  void ShowWholeLibrary();
  void CentreOn(view::GroundPoint g);
  void ShowBox(const view::GroundBox& box);

  void SetOverlays(view::Overlays overlays);
  const view::Overlays& Overlays() const { return m_overlays; }

  // A drag of the rectangle moved it to rect (whole metres); final on release.
  std::function<void(const MapRect& rect, bool final)> onRectangleDragged;
  // The pointer is over g on the library's grid.
  std::function<void(view::GroundPoint g)> onCursorMoved;
  // The overviews' progress, and the tiles that cannot be read now; asked
  // for as long as a picture is shown.
  std::function<void(const view::OverviewProgress& progress)> onProgress;

 private:
  friend struct win32::WindowThunk<CMapCanvas>;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnSize(int32_t width, int32_t height);
  void OnMouseDown(bool left, WPARAM keys, view::ScreenPoint at);
  void OnMouseMove(view::ScreenPoint at);
  void OnMouseUp(view::ScreenPoint at);
  void OnWheel(WPARAM wParam, LPARAM lParam);
  bool OnKey(WPARAM key);
  void Poll();
  // (Re)starts the poll timer at ms.
  void PollEvery(int ms);
  void Invalidate();

  HWND m_hWnd = nullptr;
  HWND m_hTip = nullptr;  // says why a tile cannot be read
  HFONT m_hFont = nullptr;
  double m_scale = 1.0;
  std::unique_ptr<view::CLibraryPicture> m_picture;
  view::Viewport m_viewport;
  bool m_bFitted = false;  // the first size shows the whole library
  view::Overlays m_overlays;
  view::PixelBuffer m_buffer;
  view::FramePoll m_frames;
  int m_pollMs = 0;  // the timer's interval; 0 while it does not run
  std::wstring m_tipText;

  enum class Drag { kNone, kPan, kPending, kRectangle };
  Drag m_drag = Drag::kNone;
  view::ScreenPoint m_pressAt, m_lastAt;
  view::RectDrag m_rectDrag;
};
