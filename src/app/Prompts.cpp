#include "app/Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <string>

namespace {

// A file dialog that keeps itself open while the chosen name lies in a folder
// that does not exist.
class CCheckedFileDialog final : public QFileDialog {
 public:
  explicit CCheckedFileDialog(QWidget* owner) : QFileDialog(owner) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      // A folder typed into the name field is entered, as the base does.
      if (!chosen.isDir()) {
        // The folder of the chosen name must exist; the file itself need not.
        if (!QFileInfo(chosen.absolutePath()).isDir()) {
          Refuse(chosen.absolutePath(), QStringLiteral("路徑不存在。請確認輸入的路徑是否正確。"));
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  void Refuse(const QString& path, const QString& reason) {
    QMessageBox::warning(this, windowTitle(), QDir::toNativeSeparators(path) + "\n" + reason);
  }
};

// The folder a chooser opens in: the start text itself when it is a folder,
// else the folder of the file it names, else the chooser's own choice.
QString StartingFolder(const QString& start) {
  if (start.isEmpty()) return {};
  const QFileInfo info(start);
  if (info.isDir()) return info.absoluteFilePath();
  if (QFileInfo(info.absolutePath()).isDir()) return info.absolutePath();
  return {};
}

}  // namespace

void CQtPrompts::ShowWarning(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

void CQtPrompts::ShowHelp(QWidget* owner, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

bool CQtPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No,
                  owner);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool CQtPrompts::ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) {
  CCheckedFileDialog chooser(owner);
  // The platform's own dialog would apply its own existence rules.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  const bool open = request.mode == FileChooserRequest::Mode::kOpen;
  chooser.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  chooser.setFileMode(QFileDialog::AnyFile);
  // Choosing an existing file asks nothing.
  chooser.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << QString::fromStdString(f.label);
  chooser.setNameFilters(filters);
  if (request.selectedFilter < request.filters.size()) {
    chooser.selectNameFilter(filters[static_cast<qsizetype>(request.selectedFilter)]);
  }
  chooser.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  // As the Windows chooser does: a name typed without an extension takes
  // the selected type's ("*.pdf": pdf).
  if (!request.defaultExtension.empty()) {
    QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser,
                     [&chooser, &request, filters](const QString& label) {
                       const qsizetype i = filters.indexOf(label);
                       if (i < 0) return;
                       const std::string& pattern =
                           request.filters[static_cast<size_t>(i)].pattern;
                       const size_t dot = pattern.rfind('.');
                       if (dot != std::string::npos) {
                         chooser.setDefaultSuffix(QString::fromStdString(pattern.substr(dot + 1)));
                       }
                     });
  }
  const QString folder = StartingFolder(QString::fromStdString(request.startFolder));
  if (!folder.isEmpty()) chooser.setDirectory(folder);
  if (chooser.exec() != QDialog::Accepted) return false;
  const QStringList files = chooser.selectedFiles();
  if (files.isEmpty()) return false;
  *path = QDir::toNativeSeparators(files.first());
  return true;
}
