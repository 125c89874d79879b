// The Win32 resource script holds its own copy of the dialog template and of
// the two message texts, because the resource compiler cannot read C++. This
// test reads Tessary.rc as text and holds it to kTessaryDialog and
// MessageText, so the copies cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/Messages.h"
#include "dialog/DialogTemplate.h"

namespace {

std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script's lines without comments and surrounding blanks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    bool quoted = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (!quoted && line[i] == '/' && line[i + 1] == '/') {
        line.resize(i);
        break;
      }
    }
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r");
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
  }
  return lines;
}

// Splits at the commas outside quotes; each field trimmed, quotes kept.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  for (std::string& f : fields) {
    const size_t first = f.find_first_not_of(' ');
    const size_t last = f.find_last_not_of(' ');
    f = first == std::string::npos ? "" : f.substr(first, last - first + 1);
  }
  return fields;
}

// "\"text\"" to text; the script's texts hold no escapes.
std::string Unquote(const std::string& field) {
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return "<not a text>";
  return field.substr(1, field.size() - 2);
}

// Every "#define NAME number" of the control header and of the script.
std::map<std::string, int> Symbols(const std::vector<std::string>& lines) {
  std::map<std::string, int> symbols;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string directive, name, value;
    if (in >> directive >> name >> value && directive == "#define") {
      if (value.front() == '(') value = value.substr(1);
      try {
        symbols[name] = std::stoi(value);
      } catch (...) {
        // guards and other texts that are no numbers
      }
    }
  }
  return symbols;
}

struct ScriptControl {
  std::string keyword;  // DEFPUSHBUTTON, PUSHBUTTON, EDITTEXT, LTEXT, CTEXT
  std::string text;     // empty for EDITTEXT, which has none
  int nId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string style;  // the added style flags as written, or empty
};

// The resource statement and the added styles that make each kind.
std::pair<std::string, std::string> ScriptFormOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kDefPushButton:
      return {"DEFPUSHBUTTON", ""};
    case ControlKind::kPushButton:
      return {"PUSHBUTTON", ""};
    case ControlKind::kEdit:
      return {"EDITTEXT", "ES_AUTOHSCROLL"};
    case ControlKind::kReadOnlyEdit:
      return {"EDITTEXT", "ES_AUTOHSCROLL | ES_READONLY"};
    case ControlKind::kStatic:
      return {"LTEXT", ""};
    case ControlKind::kCentredSunkenStatic:
      return {"CTEXT", "SS_SUNKEN | WS_GROUP"};
  }
  return {"?", "?"};
}

class ResourceScriptTest : public ::testing::Test {
 protected:
  ResourceScriptTest()
      : script_(Lines(ReadText(TESSARY_RESOURCE_SCRIPT))),
        symbols_(Symbols(Lines(ReadText(TESSARY_RESOURCE_HEADER)))) {
    for (const auto& [name, value] : Symbols(script_)) symbols_[name] = value;
    symbols_["IDOK"] = 1;  // from windows.h
  }

  int Number(const std::string& field) const {
    const auto it = symbols_.find(field);
    if (it != symbols_.end()) return it->second;
    return std::stoi(field);
  }

  // The index of the line that starts with `start`, or the line count.
  size_t Find(const std::string& start, size_t from = 0) const {
    for (size_t i = from; i < script_.size(); ++i) {
      if (script_[i].rfind(start, 0) == 0) return i;
    }
    return script_.size();
  }

  // The lines between the BEGIN and END that follow line `from`.
  std::vector<std::string> Block(size_t from) const {
    std::vector<std::string> block;
    size_t i = Find("BEGIN", from) + 1;
    for (; i < script_.size() && script_[i] != "END"; ++i) {
      if (!script_[i].empty()) block.push_back(script_[i]);
    }
    return block;
  }

  ScriptControl Control(const std::string& line) const {
    ScriptControl c;
    const size_t blank = line.find(' ');
    c.keyword = line.substr(0, blank);
    std::vector<std::string> f = Fields(line.substr(blank + 1));
    if (c.keyword != "EDITTEXT") {
      c.text = Unquote(f.front());
      f.erase(f.begin());
    }
    c.nId = Number(f.at(0));
    c.x = std::stoi(f.at(1));
    c.y = std::stoi(f.at(2));
    c.cx = std::stoi(f.at(3));
    c.cy = std::stoi(f.at(4));
    if (f.size() > 5) c.style = f[5];
    return c;
  }

  std::vector<std::string> script_;
  std::map<std::string, int> symbols_;
};

TEST_F(ResourceScriptTest, DialogHeaderMatchesTheTemplate) {
  const size_t at = Find("IDD_TESSARY_DIALOG DIALOGEX");
  ASSERT_LT(at, script_.size());
  EXPECT_EQ(symbols_.at("IDD_TESSARY_DIALOG"), 102);
  EXPECT_EQ(script_[at], "IDD_TESSARY_DIALOG DIALOGEX 0, 0, " + std::to_string(kTessaryDialog.cx) +
                             ", " + std::to_string(kTessaryDialog.cy));
  // The caption, like the version resource, comes from the build's Version.h.
  EXPECT_EQ(script_[Find("CAPTION", at)], "CAPTION TESSARY_CAPTION");
  EXPECT_EQ(script_[Find("FONT", at)], "FONT " + std::to_string(kTessaryDialog.nPointSize) +
                                           ", \"" + kTessaryDialog.pszFace + "\", 400, 0, 0x0");
  EXPECT_EQ(script_[Find("STYLE", at)],
            "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU");
  EXPECT_EQ(script_[Find("EXSTYLE", at)], "EXSTYLE WS_EX_APPWINDOW");
  // Traditional Chinese (Taiwan), 1028, for the dialog and its texts.
  EXPECT_LT(Find("LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL"), at);
}

TEST_F(ResourceScriptTest, ControlsMatchTheTemplateInOrder) {
  const std::vector<std::string> block = Block(Find("IDD_TESSARY_DIALOG DIALOGEX"));
  ASSERT_EQ(block.size(), kTessaryDialog.controls.size());
  for (size_t i = 0; i < block.size(); ++i) {
    const ControlTemplate& expected = kTessaryDialog.controls[i];
    SCOPED_TRACE("control " + std::to_string(i + 1) + ": " + block[i]);
    const ScriptControl c = Control(block[i]);
    const auto [keyword, style] = ScriptFormOf(expected.kind);
    EXPECT_EQ(c.keyword, keyword);
    EXPECT_EQ(c.style, style);
    EXPECT_EQ(c.nId, expected.nId);
    EXPECT_EQ(c.text, expected.pszText);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}),
              (std::vector<int>{expected.x, expected.y, expected.cx, expected.cy}));
  }
}

TEST_F(ResourceScriptTest, StringTableHoldsTheTwoMessageTexts) {
  const std::vector<std::string> block = Block(Find("STRINGTABLE"));
  ASSERT_EQ(block.size(), 2u);
  for (size_t i = 0; i < block.size(); ++i) {
    SCOPED_TRACE(block[i]);
    const size_t blank = block[i].find(' ');
    const int nId = Number(block[i].substr(0, blank));
    EXPECT_EQ(nId, static_cast<int>(i) + 1);
    const size_t quote = block[i].find('"');
    EXPECT_EQ(Unquote(block[i].substr(quote)), MessageText(nId));
  }
  EXPECT_EQ(symbols_.at("IDS_NO_MAP"), IDS_NO_MAP);
  EXPECT_EQ(symbols_.at("IDS_SAVED"), IDS_SAVED);
}

}  // namespace
