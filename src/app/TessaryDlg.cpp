// The dialog's window: its controls built from the template, the opening
// sequence and the painting. The commands are in DialogCommands.cpp.
#include "app/TessaryDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <utility>

#include "app/DialogTemplate.h"
#include "app/Profile.h"
#include "app/Prompts.h"
#include "app/QtHost.h"
#include "app/Resource.h"
#include "platform/Text.h"

namespace {

// The tool ships no help file; F1 shows this instead.
constexpr char kHelpText[] =
    "Tessary 1.06 從 STB 地形圖檔切出一張地圖, 存成 BMP 檔.\n"
    "\n"
    "1. 按「選擇目錄...」, 在地形圖檔目錄中點選任一個 .stb 檔: "
    "該目錄的圖檔都會加入圖檔資料庫.\n"
    "2. 輸入地圖左上角的座標 (x, y, 公尺) 與圖幅的寬和高 (公里).\n"
    "3. 按「選擇檔案...」或「自動命名」決定要產生的 BMP 檔.\n"
    "4. 按「存檔」產生地圖; 按「存檔並結束」或 Enter 產生地圖後結束. "
    "Esc 不存檔就結束.";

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
  }
  control->setObjectName(QString::fromLatin1(t.pszName));
  control->setProperty(kControlIdProperty, t.nId);
  return control;
}

}  // namespace

CTessaryDlg::CTessaryDlg(CProfile& profile, CDialogPrompts& prompts, QString appName,
                         std::string databasePath, QWidget* parent)
    : QDialog(parent),
      m_profile(profile),
      m_prompts(prompts),
      m_strAppName(std::move(appName)),
      m_hIcon(QStringLiteral(":/rose.png")) {
  CreateControls();
  m_pHost = std::make_unique<CQtHost>(this, static_cast<QLabel*>(GetDlgItem(IDC_STB_COUNT)),
                                      static_cast<QLabel*>(GetDlgItem(IDC_DIR_LIST)), &m_prompts,
                                      m_strAppName);
  m_pCatalogue = std::make_unique<CTileCatalogue>(m_pHost.get(), std::move(databasePath));
}

// The catalogue goes before the host it reports to (members die in reverse).
CTessaryDlg::~CTessaryDlg() = default;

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

  // The dialog's message map: each button and the command it runs.
  static constexpr struct {
    int nId;
    void (CTessaryDlg::*pfnHandler)();
  } kMessageMap[] = {
      {IDOK, &CTessaryDlg::OnOK},
      {IDC_BROWSE_DIR, &CTessaryDlg::OnChooseFolder},
      {IDC_BROWSE_FILE, &CTessaryDlg::OnChooseFile},
      {IDC_AUTO_NAME, &CTessaryDlg::OnAutoName},
      {IDC_SAVE, &CTessaryDlg::OnSave},
      {IDC_AUTO_NAME_SAVE, &CTessaryDlg::OnAutoNameSave},
  };
  for (const auto& entry : kMessageMap) {
    connect(static_cast<QPushButton*>(GetDlgItem(entry.nId)), &QPushButton::clicked, this,
            entry.pfnHandler);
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

  const QString topoDir = m_profile.GetProfileString(kSection, "TopoDir", QString());
  SetDlgItemText(IDC_STB_DIR, topoDir);

  // A missing or refused catalogue simply leaves it empty.
  int nOldVersion = 0;
  m_pCatalogue->LoadDatabase(m_pCatalogue->DatabasePath().c_str(), &nOldVersion);
  m_pCatalogue->ValidateDatabase();
  // A version-1 catalogue is brought up to date from the remembered folder,
  // whatever it holds, even nothing.
  if (nOldVersion == 1) m_pCatalogue->ScanDirectory(topoDir.toUtf8().constData());
  SetDlgItemInt(IDC_STB_COUNT, m_pCatalogue->m_nSTBCount);
  m_pCatalogue->UpdateDirectoryList();

  SetDlgItemText(IDC_TOPO_FILE, m_profile.GetProfileString(kSection, "TopoFile", QString()));
  SetDlgItemInt(IDC_X1, m_profile.GetProfileInt(kSection, "X1", 304000));
  SetDlgItemInt(IDC_Y1, m_profile.GetProfileInt(kSection, "Y1", 2786000));
  SetDlgItemInt(IDC_WIDTH, m_profile.GetProfileInt(kSection, "Width", 2));
  SetDlgItemInt(IDC_HEIGHT, m_profile.GetProfileInt(kSection, "Height", 2));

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

void CTessaryDlg::OnHelp() { m_prompts.ShowHelp(this, m_strAppName, QString::fromUtf8(kHelpText)); }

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
  if (const auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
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

int32_t CTessaryDlg::GetDlgItemInt(int nId) const {
  const QByteArray text = GetDlgItemText(nId).toUtf8();
  return platform::ReadDialogInt(
      std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

void CTessaryDlg::SetDlgItemInt(int nId, int32_t value) {
  SetDlgItemText(nId, QString::number(value));
}
