#include "app/Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A file dialog that keeps itself open while the chosen name lies in a folder
// that does not exist, or names a missing file where one is required.
class CCheckedFileDialog final : public QFileDialog {
 public:
  CCheckedFileDialog(QWidget* owner, const FileChooserRequest& request)
      : QFileDialog(owner), m_request(request) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      // A folder typed into the name field is entered, as the base does.
      if (!chosen.isDir()) {
        if (m_request.pathMustExist && !QFileInfo(chosen.absolutePath()).isDir()) {
          Refuse(chosen.absolutePath(), QStringLiteral("路徑不存在。請確認輸入的路徑是否正確。"));
          return;
        }
        if (m_request.fileMustExist && !chosen.exists()) {
          Refuse(chosen.filePath(), QStringLiteral("找不到檔案。請確認輸入的檔名是否正確。"));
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

  FileChooserRequest m_request;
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

bool CQtPrompts::ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) {
  CCheckedFileDialog chooser(owner, request);
  // The platform's own dialog would apply its own existence rules.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  const bool open = request.mode == FileChooserRequest::Mode::kOpen;
  chooser.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  chooser.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  chooser.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  chooser.setNameFilter(request.filter);
  chooser.setDefaultSuffix(request.defaultExtension);
  const QString folder = StartingFolder(request.startFolder);
  if (!folder.isEmpty()) chooser.setDirectory(folder);
  if (chooser.exec() != QDialog::Accepted) return false;
  const QStringList files = chooser.selectedFiles();
  if (files.isEmpty()) return false;
  *path = QDir::toNativeSeparators(files.first());
  return true;
}
