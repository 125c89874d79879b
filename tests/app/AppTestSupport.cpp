/*
 * Runs the dialog under test without a person at it: boxes and file choosers land in lists,
 * chooser answers come from a queue, and profile writes are logged on their way to the real store.
 * DialogBench hands the same profile and prompts to each dialog it opens, so records and unused
 * answers carry over a restart. The remaining helpers make tiles, catalogue files and folders, and
 * read files back for comparison.
 */
#include "AppTestSupport.h"

#include <QFile>
#include <QTest>
#include <cstring>
#include <filesystem>

namespace apptest {

void FakePrompts::ShowWarning(QWidget*, const QString& caption, const QString& text) {
  warnings.push_back({caption, text});
}

void FakePrompts::ShowHelp(QWidget*, const QString& caption, const QString& text) {
  helps.push_back({caption, text});
}

bool FakePrompts::AskYesNo(QWidget*, const QString& caption, const QString& question) {
  questions.push_back({caption, question});
  return false;
}

bool FakePrompts::ChooseFile(QWidget*, const FileChooserRequest& request, QString* path) {
  requests.push_back(request);
  // Cancelling leaves *path alone; a queued nullopt is used up by it, while an empty queue stays
  // empty.
  if (answers.empty()) return false;
  const std::optional<QString> answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  *path = *answer;
  return true;
}

bool RecordingProfile::WriteProfileString(const char* pszSection, const char* pszEntry,
                                          std::string_view value) {
  // Logged before the store is called, so a write that fails is listed too.
  writes << QString::fromUtf8(pszSection) + '/' + QString::fromUtf8(pszEntry);
  return CProfile::WriteProfileString(pszSection, pszEntry, value);
}

bool RecordingProfile::WriteProfileInt(const char* pszSection, const char* pszEntry,
                                       int32_t value) {
  writes << QString::fromUtf8(pszSection) + '/' + QString::fromUtf8(pszEntry);
  return CProfile::WriteProfileInt(pszSection, pszEntry, value);
}

DialogBench::DialogBench() : profile(QString::fromStdString(m_dir / "tessary.INI")) {}

DialogBench::~DialogBench() = default;

CTessaryDlg& DialogBench::Open() {
  // The old dialog goes before the new one is built on the same files; references from an earlier
  // Open dangle from here.
  m_dialog.reset();
  m_dialog =
      std::make_unique<CTessaryDlg>(profile, prompts, QStringLiteral("tessary"), databasePath());
  m_dialog->show();
  if (!QTest::qWaitForWindowExposed(m_dialog.get())) qWarning("dialog not exposed");
  return *m_dialog;
}

std::string DialogBench::MakeFolder(const std::string& name) const {
  std::filesystem::create_directories(m_dir.path() / name);
  return (m_dir.path() / name).string() + "/";
}

std::string WriteTileAt(const std::string& folder, const std::string& name, float left, float top) {
  testsupport::TileParams params;
  params.left = left;
  params.top = top;
  return testsupport::WriteTile(folder, name, params);
}

void WriteCatalogue(const std::string& file, int32_t version,
                    const std::vector<RecordSpec>& records) {
  std::vector<uint8_t> bytes(12 + records.size() * sizeof(STBRecord), 0);
  const int32_t header[3] = {version, static_cast<int32_t>(records.size()),
                             static_cast<int32_t>(sizeof(STBRecord))};
  std::memcpy(bytes.data(), header, sizeof header);
  for (size_t i = 0; i < records.size(); ++i) {
    STBRecord r{};
    // The record starts zeroed and the copy stops one byte short, so a long path is cut but still
    // terminated.
    std::strncpy(r.szPath, records[i].path.c_str(), sizeof r.szPath - 1);
    r.fLeft = records[i].left;
    r.fTop = records[i].top;
    r.fRight = records[i].left + 3251.0f;
    // Northings grow upwards, so the bottom is the smaller: top 2786000 gives 2782749.
    r.fBottom = records[i].top - 3251.0f;
    std::memcpy(bytes.data() + 12 + i * sizeof r, &r, sizeof r);
  }
  testsupport::WriteBytes(file, bytes);
}

QByteArray FileBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // An unreadable file and an empty one give the same result.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace apptest
