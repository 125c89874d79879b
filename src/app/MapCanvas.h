// The map window's picture: blits what the view core renders and turns the
// mouse, the wheel, the keys and resizing into new viewports and rectangle
// drags. Every rule (zoom about the cursor, hit tests, drags) is the core's
// (src/view); this widget only forwards and draws.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "view/Overlays.h"
#include "view/Picture.h"
#include "view/PixelBuffer.h"
#include "view/RectEdit.h"
#include "view/Viewport.h"

class CMapCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit CMapCanvas(QWidget* parent = nullptr);
  ~CMapCanvas() override;

  // Shows the library's picture (owned from here on; null: none) and starts
  // its overviews off this thread, nearest the view's centre first.
  void SetPicture(std::unique_ptr<view::CLibraryPicture> picture);
  view::CLibraryPicture* Picture() const { return m_picture.get(); }

  const view::Viewport& Viewport() const { return m_viewport; }
  void SetViewport(const view::Viewport& v);
  // The whole library in the window, kept so through resizing until the
  // view is moved.
  void ShowWholeLibrary();
  // The view moved so that its centre is g, the scale kept.
  void CentreOn(view::GroundPoint g);
  // The view fitted to a box of ground (a track's).
  void ShowBox(const view::GroundBox& box);

  // What is drawn over the picture; the rectangle among it.
  void SetOverlays(view::Overlays overlays);
  const view::Overlays& Overlays() const { return m_overlays; }

  // The last frame drawn, in the screen's own pixels (tests, screenshots).
  const view::PixelBuffer& Frame() const { return m_buffer; }

 signals:
  // A drag of the rectangle moved it to rect (whole metres); final on release.
  void rectangleDragged(const MapRect& rect, bool final);
  // The pointer is over g on the library's grid.
  void cursorMoved(view::GroundPoint g);
  // The overviews' progress: done of total tiles, finished; and the tiles
  // that cannot be read now. Told for as long as a picture is shown.
  void overviewProgress(int32_t done, int32_t total, bool finished, int32_t unreadable);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Poll();
  // A widget point in the view's (device) pixels.
  view::ScreenPoint At(const QPointF& p) const;

  std::unique_ptr<view::CLibraryPicture> m_picture;
  view::Viewport m_viewport;
  // The view shows the whole library, and keeps doing so as the window is
  // resized, until the user moves it.
  bool m_bWhole = true;
  view::Overlays m_overlays;
  view::PixelBuffer m_buffer;
  QTimer m_poll;  // asks the workers how far they are
  view::FramePoll m_frames;

  enum class Drag { kNone, kPan, kPending, kRectangle };
  Drag m_drag = Drag::kNone;
  QPointF m_pressAt, m_lastAt;
  view::RectDrag m_rectDrag;
};
