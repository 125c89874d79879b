// Everything modal the dialog asks of the user: message boxes, the help text
// and the two file choosers. The dialog only talks to this interface, so
// tests answer the questions themselves instead of waiting for a person.
#pragma once

#include <QString>

class QWidget;

struct FileChooserRequest {
  enum class Mode { kOpen, kSave };
  Mode mode = Mode::kOpen;
  QString filter;             // one entry, its label ending in "(pattern)"
  QString defaultExtension;   // added to a name typed without one; empty: none
  QString startFolder;        // a folder, or a file whose folder is meant; empty: the chooser's own
  bool pathMustExist = true;  // the folder of the chosen name must exist
  bool fileMustExist = false;    // the chosen file itself must exist
  bool overwritePrompt = false;  // ask before choosing an existing file
};

class CDialogPrompts {
 public:
  virtual ~CDialogPrompts() = default;

  // A modal warning box with an OK button.
  virtual void ShowWarning(QWidget* owner, const QString& caption, const QString& text) = 0;
  // The help text in a modal box with an OK button.
  virtual void ShowHelp(QWidget* owner, const QString& caption, const QString& text) = 0;
  // A modal file chooser. True with the chosen file's full path in *path;
  // false when cancelled, *path untouched.
  virtual bool ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) = 0;
};

// The real boxes and choosers, made of Qt widgets so that the existence
// rules behave the same on every platform.
class CQtPrompts final : public CDialogPrompts {
 public:
  void ShowWarning(QWidget* owner, const QString& caption, const QString& text) override;
  void ShowHelp(QWidget* owner, const QString& caption, const QString& text) override;
  bool ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) override;
};
