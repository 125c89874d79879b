// Everything modal the dialog asks of the user: message boxes, the help text
// and the two file choosers. The dialog only talks to this interface, so
// tests answer the questions themselves instead of waiting for a person.
#pragma once

#include <QString>

#include "dialog/DialogView.h"

class QWidget;

class CDialogPrompts {
 public:
  virtual ~CDialogPrompts() = default;

  // A modal warning box with an OK button.
  virtual void ShowWarning(QWidget* owner, const QString& caption, const QString& text) = 0;
  // The help text in a modal box with an OK button.
  virtual void ShowHelp(QWidget* owner, const QString& caption, const QString& text) = 0;
  // A modal question with Yes and No buttons: true for Yes.
  virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& question) = 0;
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
  bool AskYesNo(QWidget* owner, const QString& caption, const QString& question) override;
  bool ChooseFile(QWidget* owner, const FileChooserRequest& request, QString* path) override;
};
