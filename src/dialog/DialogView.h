// What the dialog's commands ask of a window. Each front end (the Qt widgets,
// the Win32 dialog, a test's fake) implements this and nothing more; the
// commands themselves live once, in CTessaryCommands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One type of file a chooser offers: "Topo Data Files (*.stb)", "*.stb".
struct FileFilter {
  std::string label;
  std::string pattern;
};

// One of the two file choosers the commands open.
struct FileChooserRequest {
  enum class Mode { kOpen, kSave };
  Mode mode = Mode::kOpen;
  std::vector<FileFilter> filters;  // offered in this order
  size_t selectedFilter = 0;        // the one the chooser starts with
  // Added to a name typed without one ("bmp"); empty: none. Where the user
  // picks another type, its pattern's extension is added instead.
  std::string defaultExtension;
  std::string startFolder;  // a folder, or a file whose folder is meant; empty: the chooser's own
  // Always as the dialog asks: the read-only box hidden, the chosen name's
  // folder must exist, the file itself need not, and choosing an existing
  // file asks nothing.
};

class IDialogView {
 public:
  virtual ~IDialogView() = default;

  // The whole text of control nId (resource.h), UTF-8.
  virtual std::string GetItemText(int nId) const = 0;
  // Replaces the text of control nId. The control shows it at once, even
  // while a command is still running (the tile count grows during a scan).
  virtual void SetItemText(int nId, std::string_view text) = 0;
  // Whether check box nId is ticked, and ticking or clearing it.
  virtual bool IsChecked(int nId) const = 0;
  virtual void SetChecked(int nId, bool checked) = 0;

  // Runs a modal file chooser. True with the chosen file's full path (UTF-8)
  // in *path; false when cancelled, *path untouched.
  virtual bool ChooseFile(const FileChooserRequest& request, std::string* path) = 0;

  // A modal message box with an OK button, the warning icon and the
  // executable's name as caption, showing string resource nId (IDS_NO_MAP,
  // IDS_SAVED; dialog/Messages.h gives the texts).
  virtual void ShowMessage(int nId) = 0;
  // The same box showing a text of the commands' own (UTF-8), one or more
  // lines: the saved map and what it lacks, why a save wrote no map, the
  // files a scan passed over.
  virtual void ShowText(std::string_view text) = 0;
  // The help text, in a modal box with an OK button.
  virtual void ShowHelp(std::string_view text) = 0;
  // A question (UTF-8) in a modal box with Yes and No buttons, the question
  // icon and the executable's name as caption. True for Yes; closing the
  // box is No.
  virtual bool AskYesNo(std::string_view question) = 0;

  // The wait cursor over the application, on and off. Every BeginWaitCursor
  // is matched by one EndWaitCursor.
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  // Ends the modal dialog with IDOK or IDCANCEL; the window closes once the
  // running command returns.
  virtual void EndDialog(int nResult) = 0;

  // Opens the map window over the dialog's catalogue, or brings it to the
  // front when it is open already. A front end without one leaves its
  // button disabled and is never asked.
  virtual void ShowMapWindow() = 0;
};

// What the dialog's commands tell the map window while one is open
// (CTessaryCommands::AttachMapWindow).
class IMapWindowLink {
 public:
  virtual ~IMapWindowLink() = default;
  // The rectangle's fields or the output name changed: the window draws
  // the new rectangle, and the sheets when the output is a PDF.
  virtual void FieldsChanged() = 0;
  // A scan changed the catalogue: the window shows the library afresh.
  virtual void CatalogueChanged() = 0;
};
