/*
 * Builds the map window and passes traffic between its widgets, the canvas and m_window, which
 * holds the behaviour. A user's action runs from a widget's signal to m_window, and the result
 * comes back through Refresh, which copies datum, title, overlays and status into the widgets.
 * Changes made outside arrive through FieldsChanged and CatalogueChanged, from the moment the
 * constructor attaches the window until the destructor detaches it. The print widgets are the
 * exception: ShowPrintChoices fills them, and m_bShowingChoices keeps that filling from being
 * taken for an edit.
 */
#include "app/MapWindow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <memory>
#include <utility>

#include "app/MapCanvas.h"
#include "app/Prompts.h"
#include "view/Picture.h"

namespace {

// The size is passed along because a string_view need not end in a null character.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The items keep the order of texts. Their indexes are later cast to and from enum values, so that
// order must match the enums.
QComboBox* Chooser(std::initializer_list<const char*> texts, const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (const char* text : texts) box->addItem(QString::fromUtf8(text));
  return box;
}

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// The order of the steps matters: the widgets must exist before the print choices are shown and
// before the window is attached, since the link's callbacks reach straight into the canvas and the
// labels. Qt::Window makes this a window of its own although it has a parent.
CMapWindow::CMapWindow(CTessaryCommands& commands, ISettingsStore& settings,
                       CDialogPrompts& prompts, QString appName, std::string cachePath,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_window(commands, settings),
      m_commands(commands),
      m_prompts(prompts),
      m_strAppName(std::move(appName)),
      m_cachePath(std::move(cachePath)) {
  setObjectName(QStringLiteral("MapWindow"));
  BuildWidgets();
  WindowPlace place;
  const QRect stored = m_window.StoredPlace(&place)
                           ? QRect(place.left, place.top, place.width, place.height)
                           : QRect();
  // A place on a screen that is no longer there keeps only its size.
  if (stored.isValid() && QGuiApplication::screenAt(stored.center())) {
    setGeometry(stored);
  } else {
    // A stored 1200 by 800 window whose centre lies on no screen opens at that size, with its
    // position left to the system. With nothing stored, the empty QRect is invalid and the default
    // size applies.
    resize(stored.isValid() ? stored.size() : QSize(1000, 700));
  }
  ShowPrintChoices();
  m_commands.AttachMapWindow(this);
  OpenLibrary();
  Refresh();
}

// Detaching keeps the commands from calling a window that is gone.
CMapWindow::~CMapWindow() { m_commands.AttachMapWindow(nullptr); }

void CMapWindow::BuildWidgets() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  auto* place = new QHBoxLayout;
  place->addWidget(new QLabel(QStringLiteral("大地基準:"), this));
  m_datum = Chooser({kDatumChoices[0], kDatumChoices[1], kDatumChoices[2]}, "Datum", this);
  place->addWidget(m_datum);
  place->addSpacing(8);
  place->addWidget(new QLabel(QStringLiteral("GPS 座標:"), this));
  m_point = new QLineEdit(this);
  m_point->setObjectName(QStringLiteral("Point"));
  m_point->setPlaceholderText(QStringLiteral("25.1826 121.5412, 25°10'57\"N 121°32'28\"E 或 304000 2786000"));
  place->addWidget(m_point, 1);
  QPushButton* goTo = Button("前往", "GoTo", this);
  QPushButton* centre = Button("矩形置中", "CentreRectangle", this);
  QPushButton* gpx = Button("開啟 GPX...", "OpenGpx", this);
  QPushButton* fit = Button("矩形套合航跡", "FitTrack", this);
  QPushButton* whole = Button("全圖", "WholeLibrary", this);
  for (QPushButton* b : {goTo, centre, gpx, fit, whole}) place->addWidget(b);
  layout->addLayout(place);

  auto* print = new QHBoxLayout;
  print->addWidget(new QLabel(QStringLiteral("PDF 比例尺 1:"), this));
  m_scale = new QSpinBox(this);
  m_scale->setObjectName(QStringLiteral("Scale"));
  m_scale->setRange(print::kMinScale, print::kMaxScale);
  m_scale->setSingleStep(kScaleStep);
  print->addWidget(m_scale);
  m_paper = Chooser({kPaperChoices[0], kPaperChoices[1], kPaperChoices[2]}, "Paper", this);
  m_orientation = Chooser({kOrientationChoices[0], kOrientationChoices[1], kOrientationChoices[2]}, "Orientation", this);
  m_grid = Chooser({kGridChoices[0], kGridChoices[1], kGridChoices[2]}, "Grid", this);
  for (QWidget* w : {static_cast<QWidget*>(m_paper), static_cast<QWidget*>(m_orientation),
                     static_cast<QWidget*>(m_grid)}) {
    print->addWidget(w);
  }
  m_magnetic = new QCheckBox(Q(kMagneticLinesLabel), this);
  m_magnetic->setObjectName(QStringLiteral("MagneticLines"));
  print->addWidget(m_magnetic);
  print->addWidget(new QLabel(QStringLiteral("標題:"), this));
  m_title = new QLineEdit(this);
  m_title->setObjectName(QStringLiteral("Title"));
  print->addWidget(m_title, 1);
  layout->addLayout(print);

  m_canvas = new CMapCanvas(this);
  // The stretch of 1 gives the canvas the height left over by the rows around it.
  layout->addWidget(m_canvas, 1);

  auto* status = new QHBoxLayout;
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("Status"));
  m_cursor = new QLabel(this);
  m_cursor->setObjectName(QStringLiteral("Cursor"));
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("Progress"));
  m_progress->setMaximumWidth(160);
  m_progress->setFormat(QStringLiteral("總覽 %p%"));
  status->addWidget(m_status, 1);
  status->addWidget(m_progress);
  layout->addLayout(status);
  layout->addWidget(m_cursor);
  // By default a QLabel guesses whether its text is markup; as plain text, angle brackets in a
  // message are shown as they are.
  for (QLabel* label : {m_status, m_cursor}) label->setTextFormat(Qt::PlainText);

  // The signals are connected last, when all the widgets exist. Filling a combo box or setting a
  // spin box's range can already emit a change, and OnPrintEdited reads every print widget. For
  // the datum, activated fires only on the user's choice, so Refresh can set the index without
  // coming back to OnDatumChosen.
  connect(m_datum, &QComboBox::activated, this, &CMapWindow::OnDatumChosen);
  connect(goTo, &QPushButton::clicked, this, &CMapWindow::OnGoTo);
  connect(m_point, &QLineEdit::returnPressed, this, &CMapWindow::OnGoTo);
  connect(centre, &QPushButton::clicked, this, &CMapWindow::OnCentreRectangle);
  connect(gpx, &QPushButton::clicked, this, [this] { m_window.OnOpenGpx(*this); });
  connect(fit, &QPushButton::clicked, this, [this] { m_window.OnFitTrack(*this); });
  connect(whole, &QPushButton::clicked, m_canvas, &CMapCanvas::ShowWholeLibrary);
  // Unlike activated, valueChanged, currentIndexChanged and toggled also fire when the program
  // sets a value, which is why OnPrintEdited needs m_bShowingChoices.
  connect(m_scale, &QSpinBox::valueChanged, this, &CMapWindow::OnPrintEdited);
  for (QComboBox* box : {m_paper, m_orientation, m_grid}) {
    connect(box, &QComboBox::currentIndexChanged, this, &CMapWindow::OnPrintEdited);
  }
  connect(m_title, &QLineEdit::textEdited, this, &CMapWindow::OnPrintEdited);
  connect(m_magnetic, &QCheckBox::toggled, this, &CMapWindow::OnPrintEdited);
  // The canvas does not move the rectangle itself: it appears in its new place only once Refresh
  // hands the overlays back. Moves during the drag and the final one are treated alike.
  connect(m_canvas, &CMapCanvas::rectangleDragged, this,
          [this](const MapRect& rect, bool) {
            m_window.DragRectangle(rect);
            Refresh();
          });
  connect(m_canvas, &CMapCanvas::cursorMoved, this,
          [this](view::GroundPoint g) { m_cursor->setText(Q(m_window.CursorText(g))); });
  connect(m_canvas, &CMapCanvas::overviewProgress, this,
          [this](int32_t done, int32_t total, bool finished, int32_t unreadable) {
            // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty library
            // is shown as 1 of 1, a full bar.
            m_progress->setRange(0, total > 0 ? total : 1);
            m_progress->setValue(total > 0 ? done : 1);
            m_progress->setVisible(!finished);
            // The signal comes with each poll, so the status text is rebuilt only when the count
            // differs.
            if (unreadable != m_unreadable) {
              m_unreadable = unreadable;
              m_status->setText(Q(m_window.StatusText(m_unreadable)));
            }
          });
}

void CMapWindow::ShowPrintChoices() {
  // Without this flag the first setter, for the scale, would run OnPrintEdited while the other
  // widgets still hold their old values, and those would be stored over the choices being shown.
  m_bShowingChoices = true;
  const PrintChoices choices = m_window.Print();
  m_scale->setValue(choices.sheet.scale);
  m_paper->setCurrentIndex(static_cast<int>(choices.sheet.paper));
  m_orientation->setCurrentIndex(static_cast<int>(choices.sheet.orientation));
  m_grid->setCurrentIndex(static_cast<int>(choices.grid));
  m_title->setText(Q(choices.sheet.title));
  m_magnetic->setChecked(choices.magneticLines);
  m_bShowingChoices = false;
}

void CMapWindow::OpenLibrary() {
  // The canvas takes ownership and lets go of the picture it had, so a pointer got from its
  // Picture() is no longer valid after this.
  m_canvas->SetPicture(
      std::make_unique<view::CLibraryPicture>(m_commands.Catalogue().Records(), m_cachePath));
}

// Leaves the print widgets alone, so a title being typed is not rewritten under the user's cursor.
void CMapWindow::Refresh() {
  m_datum->setCurrentIndex(m_window.DatumChoice());
  setWindowTitle(Q(m_window.Title()));
  m_canvas->SetOverlays(m_window.Overlays());
  m_status->setText(Q(m_window.StatusText(m_unreadable)));
}

void CMapWindow::Warn(std::string_view text) { m_prompts.ShowWarning(this, m_strAppName, Q(text)); }

bool CMapWindow::ChooseFile(const FileChooserRequest& request, std::string* path) {
  QString chosen;
  // On a cancelled choice *path is left untouched.
  if (!m_prompts.ChooseFile(this, request, &chosen)) return false;
  *path = chosen.toUtf8().toStdString();
  return true;
}

void CMapWindow::ShowBox(const view::GroundBox& box) { m_canvas->ShowBox(box); }

void CMapWindow::FieldsChanged() { Refresh(); }

// The shown picture was built from the earlier records, so a new one replaces it.
void CMapWindow::CatalogueChanged() {
  // The folders changed, and with them maybe the datum.
  OpenLibrary();
  Refresh();
}

void CMapWindow::OnDatumChosen(int index) {
  std::string why;
  // A choice can succeed and still leave a text in why, so the user is told in both cases.
  if (!m_window.ChooseDatumAt(index, &why) || !why.empty()) Warn(why);
  // Runs after a refusal too, which sets the chooser back to the datum that m_window reports.
  Refresh();
}

// Moves only the view; the rectangle stays where it is. Text that gives no point brings a warning
// and leaves the view alone.
void CMapWindow::OnGoTo() {
  geo::GridPoint at;
  std::string why;
  if (!m_window.PointOnGrid(m_point->text().toStdString(), &at, &why)) {
    Warn(why);
    return;
  }
  m_canvas->CentreOn({at.x, at.y});
}

// The counterpart of OnGoTo: it moves the rectangle to the typed point and leaves the view, so the
// rectangle may end up outside the visible part.
void CMapWindow::OnCentreRectangle() {
  std::string why;
  if (!m_window.CentreRectangleAt(m_point->text().toStdString(), &why)) {
    Warn(why);
    return;
  }
  Refresh();
}

// Serves all the print widgets. It reads every one of them, whichever changed, so the choices
// handed to SetPrint are always a complete set.
void CMapWindow::OnPrintEdited() {
  if (m_bShowingChoices) return;
  PrintChoices choices;
  choices.sheet.scale = m_scale->value();
  // The item's index is the enum's value: the second paper in the list, index 1, becomes the Paper
  // with value 1. ShowPrintChoices casts the other way.
  choices.sheet.paper = static_cast<print::Paper>(m_paper->currentIndex());
  choices.sheet.orientation = static_cast<print::Orientation>(m_orientation->currentIndex());
  choices.grid = static_cast<print::GridLines>(m_grid->currentIndex());
  choices.sheet.title = m_title->text().toUtf8().toStdString();
  choices.magneticLines = m_magnetic->isChecked();
  m_window.SetPrint(choices);
  Refresh();
}

void CMapWindow::StorePlace() {
  // geometry() leaves out the title bar and borders, as the constructor's setGeometry does. Mixing
  // it with frameGeometry() would shift the window a little each time it is reopened.
  const QRect frame = geometry();
  m_window.StorePlace({frame.x(), frame.y(), frame.width(), frame.height()});
}

// The place is stored on closing only; moving or resizing the window does not write it.
void CMapWindow::closeEvent(QCloseEvent* event) {
  StorePlace();
  QWidget::closeEvent(event);
}
