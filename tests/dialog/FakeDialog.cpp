/*
 * Stands in for the window and the settings store so that tests can script the dialog's commands
 * and check their effects. A test fills the fields and answer queues, runs a command that calls in
 * through the two interfaces, then reads back the log, requests and writes. The two fakes share no
 * state, so settings survive when a test replaces the window to imitate a restart.
 */
#include "dialog/FakeDialog.h"

#include "dialog/resource.h"

namespace dialogtest {
namespace {

std::string Key(const char* pszSection, const char* pszEntry) {
  return std::string(pszSection) + "/" + pszEntry;
}

}  // namespace

std::string FakeView::GetItemText(int nId) const {
  const auto it = fields.find(nId);
  return it == fields.end() ? std::string() : it->second;
}

void FakeView::SetItemText(int nId, std::string_view text) {
  fields[nId] = std::string(text);
  // Outside a wait cursor the count is stored but not logged, so filling the fields at opening
  // leaves the log empty.
  if (nId == IDC_STB_COUNT && waitDepth > 0) log.push_back("count " + std::string(text));
}

bool FakeView::ChooseFile(const FileChooserRequest& request, std::string* path) {
  requests.push_back(request);
  if (answers.empty()) return false;
  // Copied before pop_front, which destroys the queued element.
  const std::optional<std::string> answer = answers.front();
  answers.pop_front();
  // A queued nullopt is used up like any answer and leaves *path untouched.
  if (!answer) return false;
  *path = *answer;
  return true;
}

void FakeView::BeginWaitCursor() {
  ++waitDepth;
  log.push_back("wait on");
}

void FakeView::EndWaitCursor() {
  --waitDepth;
  log.push_back("wait off");
}

bool FakeView::AskYesNo(std::string_view question) {
  log.push_back("ask " + std::string(question));
  if (yesNo.empty()) return false;
  const bool yes = yesNo.front();
  yesNo.pop_front();
  return yes;
}

std::vector<std::string> FakeView::Shown() const {
  std::vector<std::string> shown;
  for (const std::string& event : log) {
    // rfind with position 0 matches only at the start; wait and count events are dropped.
    if (event.rfind("message ", 0) == 0 || event.rfind("text ", 0) == 0 ||
        event.rfind("ask ", 0) == 0 || event.rfind("end ", 0) == 0 || event == "map window") {
      shown.push_back(event);
    }
  }
  return shown;
}

std::string FakeSettings::GetProfileString(const char* pszSection, const char* pszEntry,
                                           std::string_view def) const {
  const auto it = texts.find(Key(pszSection, pszEntry));
  return it == texts.end() ? std::string(def) : it->second;
}

int32_t FakeSettings::GetProfileInt(const char* pszSection, const char* pszEntry,
                                    int32_t def) const {
  const auto it = numbers.find(Key(pszSection, pszEntry));
  return it == numbers.end() ? def : it->second;
}

bool FakeSettings::WriteProfileString(const char* pszSection, const char* pszEntry,
                                      std::string_view value) {
  // Logged before the failure check, so refused writes are recorded too.
  writes.push_back(Key(pszSection, pszEntry));
  if (failWrites) return false;
  texts[Key(pszSection, pszEntry)] = std::string(value);
  return true;
}

bool FakeSettings::WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) {
  writes.push_back(Key(pszSection, pszEntry));
  if (failWrites) return false;
  numbers[Key(pszSection, pszEntry)] = value;
  return true;
}

}  // namespace dialogtest
