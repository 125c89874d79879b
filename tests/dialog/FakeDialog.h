// A window and a settings store for the dialog's commands, with no toolkit:
// the fields are texts in a map, the choosers answer from a queue, and
// everything the commands show or store is logged in order.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog/DialogView.h"
#include "dialog/SettingsStore.h"

namespace dialogtest {

class FakeView final : public IDialogView {
 public:
  std::string GetItemText(int nId) const override;
  void SetItemText(int nId, std::string_view text) override;
  bool IsChecked(int nId) const override { return checked.count(nId) && checked.at(nId); }
  void SetChecked(int nId, bool on) override { checked[nId] = on; }
  bool ChooseFile(const FileChooserRequest& request, std::string* path) override;
  void ShowMessage(int nId) override { log.push_back("message " + std::to_string(nId)); }
  void ShowText(std::string_view text) override { log.push_back("text " + std::string(text)); }
  void ShowHelp(std::string_view text) override { helps.emplace_back(text); }
  // Logs "ask TEXT" and answers from yesNo, front first; No when it is empty.
  bool AskYesNo(std::string_view question) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void EndDialog(int nResult) override { log.push_back("end " + std::to_string(nResult)); }
  void ShowMapWindow() override { log.push_back("map window"); }

  // The messages and dialog ends in the log, in order.
  std::vector<std::string> Shown() const;

  std::map<int, std::string> fields;
  std::map<int, bool> checked;  // check boxes; none ticked at first
  std::vector<FileChooserRequest> requests;
  std::deque<std::optional<std::string>> answers;  // nullopt (or none left): cancel
  std::vector<std::string> helps;
  std::deque<bool> yesNo;
  // "wait on", "wait off", "count N" (the count field while the cursor is up),
  // "message ID", "text TEXT", "ask TEXT", "end RESULT", "map window".
  std::vector<std::string> log;
  int waitDepth = 0;
};

// Settings in memory, logging "Section/Entry" for every write.
class FakeSettings final : public ISettingsStore {
 public:
  std::string GetProfileString(const char* pszSection, const char* pszEntry,
                               std::string_view def) const override;
  int32_t GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const override;
  bool WriteProfileString(const char* pszSection, const char* pszEntry,
                          std::string_view value) override;
  bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) override;

  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> numbers;
  std::vector<std::string> writes;
  bool failWrites = false;  // every write fails and stores nothing
};

}  // namespace dialogtest
