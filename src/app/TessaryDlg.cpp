// The dialog's window: its controls built from the template, what the
// commands ask of it, and the painting.
#include "app/TessaryDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "app/DialogLayout.h"
#include "app/MapWindow.h"
#include "app/Prompts.h"
#include "dialog/Messages.h"
#include "dialog/resource.h"

namespace {

QWidget* MakeControl(const ControlTemplate& t, QWidget* parent) {
  const QString text = QString::fromUtf8(t.pszText);
  QWidget* control = nullptr;
  switch (t.kind) {
    case ControlKind::kDefPushButton:
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(text, parent);
      // Enter presses the focused button, or the default one from anywhere else.
      button->setAutoDefault(true);
      button->setDefault(t.kind == ControlKind::kDefPushButton);
      control = button;
      break;
    }
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit: {
      auto* edit = new QLineEdit(text, parent);
      edit->setReadOnly(t.kind == ControlKind::kReadOnlyEdit);
      control = edit;
      break;
    }
    case ControlKind::kStatic:
    case ControlKind::kCentredSunkenStatic: {
      auto* label = new QLabel(text, parent);
      // Folder names may hold '<' or '&': never read them as markup.
      label->setTextFormat(Qt::PlainText);
      if (t.kind == ControlKind::kStatic) {
        // One line each. Wrapping would break between Chinese characters
        // and push the rest below the label's one-line height.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      } else {
        // The folder chain runs over several lines.
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      }
      control = label;
      break;
    }
    case ControlKind::kCheckBox:
      control = new QCheckBox(text, parent);
      break;
  }
  control->setObjectName(QString::fromLatin1(t.pszName));
  control->setProperty(CTessaryDlg::kControlIdProperty, t.nId);
  return control;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CTessaryDlg::CTessaryDlg(ISettingsStore& settings, CDialogPrompts& prompts, QString appName,
                         std::string databasePath, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_prompts(prompts),
      m_strAppName(std::move(appName)),
      m_hIcon(QStringLiteral(":/rose.png")),
      m_commands(*this, settings, std::move(databasePath)) {
  CreateControls();
}

CTessaryDlg::~CTessaryDlg() {
  // The map window goes first: it holds on to the commands.
  delete m_pMapWindow.data();
}

void CTessaryDlg::CreateControls() {
  setObjectName(QStringLiteral("IDD_TESSARY_DIALOG"));
  setWindowTitle(QString::fromUtf8(kTessaryDialog.pszCaption));
  // A caption and a close box; no minimise or maximise box, no resizing.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(DialogFont());
  const DialogBaseUnits units = DialogBaseUnits::ForFont(font());
  setFixedSize(units.MapRect(0, 0, kTessaryDialog.cx, kTessaryDialog.cy).size());

  QWidget* previousStop = nullptr;
  for (size_t i = 0; i < kTessaryDialog.controls.size(); ++i) {
    const ControlTemplate& t = kTessaryDialog.controls[i];
    QWidget* control = MakeControl(t, this);
    control->setGeometry(units.MapRect(t.x, t.y, t.cx, t.cy));
    if (control->focusPolicy() != Qt::NoFocus) {
      if (previousStop) setTabOrder(previousStop, control);
      previousStop = control;
    }
    m_controls[i] = control;
  }

  // Every button runs its command; the commands know which.
  for (QWidget* control : m_controls) {
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      const int nId = control->property(kControlIdProperty).toInt();
      connect(button, &QPushButton::clicked, this, [this, nId] { m_commands.OnCommand(nId); });
    }
  }
  // The rectangle's fields and the output name, however they change, are
  // what the map window shows.
  for (const int nId : {IDC_X1, IDC_Y1, IDC_WIDTH, IDC_HEIGHT, IDC_TOPO_FILE}) {
    connect(qobject_cast<QLineEdit*>(GetDlgItem(nId)), &QLineEdit::textChanged, this,
            [this] { m_commands.OnFieldsChanged(); });
  }
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          &CTessaryDlg::OnHelp);
}

int CTessaryDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

void CTessaryDlg::setVisible(bool visible) {
  // The opening runs once, before the window first appears, as the window
  // system's initialisation message would run it.
  if (visible && !m_bInitialised) OnInitDialog();
  QDialog::setVisible(visible);
}

bool CTessaryDlg::OnInitDialog() {
  m_bInitialised = true;
  setWindowIcon(m_hIcon);
  m_commands.OnInitDialog();
  GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
  return true;
}

QPoint CTessaryDlg::IconPosition(QSize client, QSize icon) {
  return QPoint((client.width() - icon.width() + 1) / 2, (client.height() - icon.height() + 1) / 2);
}

void CTessaryDlg::paintEvent(QPaintEvent* event) {
  if (!isMinimized()) {
    QDialog::paintEvent(event);
    return;
  }
  // Minimised, the window shows only its icon, centred on its background.
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QSize icon(32, 32);
  painter.drawPixmap(IconPosition(size(), icon), m_hIcon.pixmap(icon));
}

QWidget* CTessaryDlg::GetDlgItem(int nId) const {
  for (QWidget* control : m_controls) {
    if (control->property(kControlIdProperty).toInt() == nId) return control;
  }
  return nullptr;
}

QString CTessaryDlg::GetDlgItemText(int nId) const {
  const QWidget* control = GetDlgItem(nId);
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  return {};
}

void CTessaryDlg::SetDlgItemText(int nId, const QString& text) {
  QWidget* control = GetDlgItem(nId);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    button->setText(text);
  }
}

bool CTessaryDlg::IsChecked(int nId) const {
  const auto* box = qobject_cast<const QCheckBox*>(GetDlgItem(nId));
  return box && box->isChecked();
}

void CTessaryDlg::SetChecked(int nId, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(nId))) box->setChecked(checked);
}

std::string CTessaryDlg::GetItemText(int nId) const {
  return GetDlgItemText(nId).toUtf8().toStdString();
}

void CTessaryDlg::SetItemText(int nId, std::string_view text) {
  SetDlgItemText(nId, FromUtf8(text));
  if (nId == IDC_STB_COUNT && m_nWaitDepth > 0) {
    // During a scan, painted at once, not at the next return to the event
    // loop, which a scan does not make: the user watches the count grow.
    // Input stays queued, so no command can start inside the scan.
    GetDlgItem(nId)->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

bool CTessaryDlg::ChooseFile(const FileChooserRequest& request, std::string* path) {
  QString chosen;
  if (!m_prompts.ChooseFile(this, request, &chosen)) return false;
  *path = chosen.toUtf8().toStdString();
  return true;
}

void CTessaryDlg::ShowMessage(int nId) { ShowText(MessageText(nId)); }

void CTessaryDlg::ShowText(std::string_view text) {
  m_prompts.ShowWarning(this, m_strAppName, FromUtf8(text));
}

void CTessaryDlg::ShowHelp(std::string_view text) {
  m_prompts.ShowHelp(this, m_strAppName, FromUtf8(text));
}

bool CTessaryDlg::AskYesNo(std::string_view question) {
  return m_prompts.AskYesNo(this, m_strAppName, FromUtf8(question));
}

void CTessaryDlg::BeginWaitCursor() {
  ++m_nWaitDepth;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CTessaryDlg::EndWaitCursor() {
  --m_nWaitDepth;
  QApplication::restoreOverrideCursor();
}

void CTessaryDlg::EndDialog(int nResult) {
  if (m_pMapWindow) m_pMapWindow->close();
  done(nResult == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

CMapWindow* CTessaryDlg::MapWindow() const { return m_pMapWindow.data(); }

void CTessaryDlg::ShowMapWindow() {
  if (!m_pMapWindow) {
    m_pMapWindow = new CMapWindow(m_commands, m_settings, m_prompts, m_strAppName,
                                  MapWindowCachePath(m_commands), this);
  }
  m_pMapWindow->show();
  m_pMapWindow->raise();
  m_pMapWindow->activateWindow();
}
