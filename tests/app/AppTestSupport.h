// Shared by the dialog's tests: prompts that the test answers, a settings
// store that records its writes, a dialog on temporary files, and catalogue
// files built byte by byte.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Profile.h"
#include "app/Prompts.h"
#include "app/TessaryDlg.h"
#include "catalogue/Catalogue.h"
#include "support/TileBuilder.h"

namespace apptest {

// Records every box and chooser the dialog opens, and answers the choosers
// from a queue: a path is chosen, nullopt cancels. An unexpected chooser
// cancels too.
class FakePrompts final : public CDialogPrompts {
 public:
  struct Box {
    QString caption;
    QString text;
  };

  void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowHelp(QWidget* owner, const QString& caption, const QString& text) override;
  bool ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) override;
  // Records the question and answers No.
  bool AskYesNo(QWidget* owner, const QString& caption, const QString& question) override;

  std::vector<Box> warnings;
  std::vector<Box> questions;
  std::vector<Box> helps;
  std::vector<FileChooserRequest> requests;
  std::deque<std::optional<QString>> answers;
};

// The real INI store, logging the names of the values written, in order.
class RecordingProfile final : public CProfile {
 public:
  using CProfile::CProfile;
  bool WriteProfileString(const char* pszSection, const char* pszEntry,
                          std::string_view value) override;
  bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) override;

  QStringList writes;  // "Section/Entry"
};

// A temporary folder holding the settings file and STBDB.bin, and a dialog
// opened on them.
class DialogBench {
 public:
  DialogBench();
  ~DialogBench();

  // Builds a fresh dialog on the same files (a restart) and shows it, which
  // runs its opening.
  CTessaryDlg& Open();
  CTessaryDlg& dialog() { return *m_dialog; }

  std::string settingsPath() const { return m_dir / "tessary.INI"; }
  std::string databasePath() const { return m_dir / "STBDB.bin"; }
  // A fresh folder inside the bench's folder, with a trailing '/'.
  std::string MakeFolder(const std::string& name) const;

  testsupport::TempDir m_dir;
  RecordingProfile profile;
  FakePrompts prompts;

 private:
  std::unique_ptr<CTessaryDlg> m_dialog;
};

// Writes a good tile named name into folder with the given north-west corner.
std::string WriteTileAt(const std::string& folder, const std::string& name, float left, float top);

// Writes a catalogue file: header {version, count, 288}, then one record per
// path with the given corners and a 3251-metre extent.
struct RecordSpec {
  std::string path;
  float left;
  float top;
};
void WriteCatalogue(const std::string& file, int32_t version,
                    const std::vector<RecordSpec>& records);

// The settings speak UTF-8; the widgets, QString.
inline QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

// The text of a file, empty when it is missing.
QByteArray FileBytes(const std::string& path);

}  // namespace apptest
