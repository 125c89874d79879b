/*
 * Draws the library's picture and turns mouse, wheel and keys into changes of one viewport,
 * measured in device pixels. User moves go through SetViewport, which stores the new view and asks
 * for a repaint; the rendering itself happens in paintEvent, which fills m_buffer, draws the
 * overlays into it and writes the labels on top. A timer runs beside this: Poll reports the
 * picture's progress and repaints when there is something new, and paintEvent quickens the timer
 * while a frame is incomplete. A drag runs from press through move to release and keeps its state
 * in m_drag, m_lastAt and m_rectDrag.
 */
#include "app/MapCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "dialog/ReasonText.h"

namespace {

// A press becomes a drag of the rectangle once the pointer moved this far:
// a click alone draws nothing.
constexpr double kDragStart = 3.0;
// Each wheel notch (120 units) zooms by this much; keys zoom twice as far.
constexpr double kWheelStep = 1.25;

}  // namespace

// The view is rendered at the screen's own pixels, not stretched: on a
// display scaled 150 % a widget pixel is 1.5 of them.
view::ScreenPoint CMapCanvas::At(const QPointF& p) const {
  const double scale = devicePixelRatioF();
  // At 150 % the widget point (100, 40) becomes (150, 60).
  return {p.x() * scale, p.y() * scale};
}

CMapCanvas::CMapCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MapCanvas"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and the cursor read-out and the
  // tile tool tips would stop.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget on each of its
  // paths.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(1, 1);
  // A one-pixel view stands in until the first resize or paint brings the real size.
  m_viewport.width = 1;
  m_viewport.height = 1;
  connect(&m_poll, &QTimer::timeout, this, &CMapCanvas::Poll);
}

CMapCanvas::~CMapCanvas() = default;

// With a null picture the timer stays stopped and the next paint shows the plain no-tile colour.
void CMapCanvas::SetPicture(std::unique_ptr<view::CLibraryPicture> picture) {
  m_poll.stop();
  m_picture = std::move(picture);
  m_frames.NewPicture();
  if (!m_picture) {
    update();
    return;
  }
  // The fit comes before StartOverviews, which is given the view's centre.
  if (m_bWhole) ShowWholeLibrary();
  m_picture->StartOverviews({m_viewport.centreX, m_viewport.centreY});
  m_poll.start(m_frames.IntervalMs());
  update();
}

// An invalid view is dropped and the old one stays, so callers pass fitted or zoomed views without
// checking them. Any view accepted here ends the whole-library mode.
void CMapCanvas::SetViewport(const view::Viewport& v) {
  if (!v.Valid()) return;
  m_viewport = v;
  m_bWhole = false;
  update();
}

void CMapCanvas::ShowWholeLibrary() {
  if (!m_picture) return;
  const view::Viewport whole = view::FitBox(m_picture->Extent(), m_viewport.width, m_viewport.height);
  if (!whole.Valid()) return;
  // Set directly, because SetViewport would clear m_bWhole and the next resize would no longer
  // refit.
  m_viewport = whole;
  m_bWhole = true;
  update();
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
  update();
}

void CMapCanvas::Poll() {
  if (!m_picture) return;
  const view::OverviewProgress progress = m_picture->Progress();
  // Sent on each tick, changed or not, so receivers must cope with repeats.
  emit overviewProgress(progress.done, progress.total, progress.finished, progress.unreadable);
  // Tiles appear as they are ready.
  if (m_frames.Changed(progress, m_picture->Generation())) update();
  // Starting a QTimer again restarts its countdown, so this is done only when the pace differs.
  if (m_poll.interval() != m_frames.IntervalMs()) m_poll.start(m_frames.IntervalMs());
}

void CMapCanvas::paintEvent(QPaintEvent*) {
  // Moved to a screen of another scale, the widget keeps its size but not
  // its pixels.
  const double scale = devicePixelRatioF();
  // Rounded to whole device pixels: a width of 333 at 150 % is 499.5 and becomes 500.
  const int32_t w = int32_t(std::lround(width() * scale)), h = int32_t(std::lround(height() * scale));
  if (w != m_viewport.width || h != m_viewport.height) {
    m_viewport = view::Resized(m_viewport, w, h);
    if (m_bWhole) ShowWholeLibrary();
  }
  QPainter painter(this);
  view::RenderReport report;
  if (!m_picture || !m_picture->Render(m_viewport, {}, &m_buffer, &report)) {
    painter.fillRect(rect(), QColor::fromRgb(view::kNoTileColour));
    return;
  }
  m_frames.Drawn(report.complete);
  // The timer is left alone if it already runs at the busy pace; otherwise frequent repaints would
  // keep pushing the next tick back.
  if (!report.complete && (!m_poll.isActive() || m_poll.interval() != view::kBusyPollMs)) {
    m_poll.start(view::kBusyPollMs);
  }
  // This must precede the label loop below, as it is handed the same label list.
  view::DrawOverlays(m_viewport, m_overlays, &m_buffer, &report.labels);
  // The image borrows m_buffer's memory without copying, so the buffer must not change until
  // drawImage is done. Rows are width * 4 bytes, with no padding.
  QImage image(reinterpret_cast<const uchar*>(m_buffer.pixels.data()), m_buffer.width,
               m_buffer.height, m_buffer.width * 4, QImage::Format_RGB32);
  // At 150 % an image 1500 pixels wide then covers 1000 widget pixels, one image pixel to each
  // screen pixel.
  image.setDevicePixelRatio(scale);
  painter.drawImage(0, 0, image);
  // The core draws no glyphs: its labels are written here, in the window's font.
  const QFontMetricsF metrics(font());
  for (const view::Label& label : report.labels) {
    const QString text = QString::fromUtf8(label.text.data(), qsizetype(label.text.size()));
    // Labels are placed in device pixels while the painter works in widget pixels, hence the
    // division.
    QPointF at(label.at.x / scale, label.at.y / scale);
    const bool centred =
        label.kind == view::Label::Kind::kScaleBar || label.kind == view::Label::Kind::kSheetNumber;
    // drawText starts at the left end of the text, so centring means moving back by half its
    // width.
    if (centred) at.rx() -= metrics.horizontalAdvance(text) / 2;
    // A pale halo keeps the text readable over any part of the map.
    painter.setPen(Qt::white);
    for (const QPointF& d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
      painter.drawText(at + d, text);
    }
    painter.setPen(Qt::black);
    painter.drawText(at, text);
  }
}

void CMapCanvas::resizeEvent(QResizeEvent*) {
  const double scale = devicePixelRatioF();
  m_viewport = view::Resized(m_viewport, int32_t(std::lround(width() * scale)),
                             int32_t(std::lround(height() * scale)));
  // Refitted after Resized, because the fit reads the new width and height from m_viewport.
  if (m_bWhole) ShowWholeLibrary();
}

void CMapCanvas::mousePressEvent(QMouseEvent* event) {
  m_pressAt = m_lastAt = event->position();
  // Drag with the right or middle button, or with Ctrl held, to pan; the
  // left button edits the rectangle.
  if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier)) {
    m_drag = Drag::kPan;
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // The drag begins from the press point, not from where the pointer later passes kDragStart.
    m_rectDrag = view::BeginDrag(m_viewport, m_overlays.rect, At(event->position()));
    m_drag = Drag::kPending;
  }
}

void CMapCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // Sent before the switch, so the ground point is taken from the view as it was before this move
  // pans it.
  emit cursorMoved(m_viewport.ToGround(At(at)));
  switch (m_drag) {
    case Drag::kPan: {
      const view::ScreenPoint now = At(at), last = At(m_lastAt);
      // Each move pans by the step since the previous one, which is why m_lastAt is updated at the
      // end of every move.
      SetViewport(view::DragBy(m_viewport, now.x - last.x, now.y - last.y));
      break;
    }
    case Drag::kPending:
      // A move of 2 by 2 is 2.83 and stays pending; 3 by 1 is 3.16 and starts the drag, which the
      // same event then reports.
      if (std::hypot(at.x() - m_pressAt.x(), at.y() - m_pressAt.y()) < kDragStart) break;  // widget pixels
      m_drag = Drag::kRectangle;
      [[fallthrough]];
    case Drag::kRectangle:
      emit rectangleDragged(view::DragTo(m_rectDrag, m_viewport, At(at)), false);
      break;
    case Drag::kNone: {
      // A tile that cannot be read says why under the pointer.
      view::TileInfo tile;
      if (m_picture && m_picture->TileAt(m_viewport.ToGround(At(at)), &tile) &&
          tile.state == view::TileState::kUnreadable) {
        const std::string why = tile.path + ": " + FileReasonText(tile.reason);
        setToolTip(QString::fromUtf8(why.data(), qsizetype(why.size())));
      } else {
        // Cleared elsewhere, or the last tile's reason would linger over readable ones.
        setToolTip({});
      }
      break;
    }
  }
  m_lastAt = at;
}

void CMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // A press still pending was only a click and reports nothing.
  if (m_drag == Drag::kRectangle) {
    emit rectangleDragged(view::DragTo(m_rectDrag, m_viewport, At(event->position())), true);
  }
  m_drag = Drag::kNone;
  unsetCursor();
}

void CMapCanvas::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  // One notch up gives a factor of 1.25, one down 0.8, so they cancel out; a half notch of 60
  // units gives about 1.12.
  SetViewport(view::ZoomAbout(m_viewport, At(event->position()), std::pow(kWheelStep, notches)));
}

void CMapCanvas::keyPressEvent(QKeyEvent* event) {
  const view::ScreenPoint centre{m_viewport.width / 2.0, m_viewport.height / 2.0};
  const double stepX = m_viewport.width / 4.0, stepY = m_viewport.height / 4.0;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // Two wheel steps make 1.5625 here, and 0.64 for the minus key.
      SetViewport(view::ZoomAbout(m_viewport, centre, kWheelStep * kWheelStep));
      break;
    case Qt::Key_Minus:
      SetViewport(view::ZoomAbout(m_viewport, centre, 1 / (kWheelStep * kWheelStep)));
      break;
    // The arrows drag the picture the opposite way: Left shifts it right by a quarter of the
    // width, 200 pixels in a view of 800, which shows more ground to the left.
    case Qt::Key_Left: SetViewport(view::DragBy(m_viewport, stepX, 0)); break;
    case Qt::Key_Right: SetViewport(view::DragBy(m_viewport, -stepX, 0)); break;
    case Qt::Key_Up: SetViewport(view::DragBy(m_viewport, 0, stepY)); break;
    case Qt::Key_Down: SetViewport(view::DragBy(m_viewport, 0, -stepY)); break;
    case Qt::Key_Home: ShowWholeLibrary(); break;
    // Other keys go to the base class, which lets the parent have them.
    default: QWidget::keyPressEvent(event); return;
  }
}
