// The one adapter between the core and the widgets: what the catalogue and
// map generation report through TessaryHost becomes a cursor, label texts
// and message boxes.
#pragma once

#include <QString>

#include "catalogue/Host.h"

class CDialogPrompts;
class QLabel;
class QWidget;

class CQtHost final : public TessaryHost {
 public:
  // All pointers are borrowed and must outlive the host. caption titles the
  // message boxes.
  CQtHost(QWidget* owner, QLabel* count, QLabel* directoryList, CDialogPrompts* prompts,
          QString caption);

  // The wait cursor over the whole application while a scan runs.
  void BeginBusy() override;
  void EndBusy() override;
  // Painted at once, not at the next return to the event loop, which a scan
  // does not make: the user watches the count grow.
  void ShowCount(int32_t count) override;
  void ShowDirectoryList(std::string_view chain) override;
  void ShowMessage(int id) override;

 private:
  QWidget* m_pOwner;
  QLabel* m_pCount;
  QLabel* m_pDirectoryList;
  CDialogPrompts* m_pPrompts;
  QString m_strCaption;
};
