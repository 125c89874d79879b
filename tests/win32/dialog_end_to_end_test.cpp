// tessary.exe driven from outside, as a user would: a copy of it in a fresh
// folder with a tile library and a catalogue beside it, its fields set and
// its keys pressed through window messages, its results read from the
// screen, the registry and the disk. Needs a display (under Wine, the
// virtual one that run_on_display.sh starts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Version.h"
#include "dialog/Messages.h"
#include "catalogue/Location.h"
#include "dialog/TessaryCommands.h"
#include "dialog/resource.h"
#include "geo/Taiwan.h"
#include "support/ShareFolder.h"
#include "support/TileBuilder.h"
#include "view/PixelBuffer.h"
#include "win32/MapWindow.h"
#include "win32/WideText.h"
#include "win32/Win32.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;

constexpr DWORD kPatienceMs = 60000;  // Wine's first window in a fresh prefix is slow

// The folder of this test program, where the build put tessary.exe and
// tessary-cli.exe too.
fs::path ProgramFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
}

// The text of a window of the other process. GetWindowTextW does not ask a
// window of another process for it (an edit's text would read as empty), so
// WM_GETTEXT is sent directly.
std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kPatienceMs,
                           &length)) {
    return L"<no answer>";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kPatienceMs, &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct WindowQuery {
  DWORD processId;
  const std::wstring* caption;  // null: any caption
  HWND except;
  HWND found = nullptr;
};

// A visible dialog-class window of the process other than `except` whose
// caption is `caption` (any caption when null): the main dialog, a message
// box or a file chooser.
HWND FindDialogOf(DWORD processId, const std::wstring* caption, HWND except = nullptr) {
  WindowQuery query{processId, caption, except};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* q = reinterpret_cast<WindowQuery*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != q->processId || window == q->except || !IsWindowVisible(window) ||
            ClassOf(window) != L"#32770" || (q->caption && WindowText(window) != *q->caption)) {
          return TRUE;
        }
        q->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND WaitForDialogOf(DWORD processId, const std::wstring* caption, HWND except = nullptr) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    if (HWND window = FindDialogOf(processId, caption, except)) return window;
    Sleep(100);
  }
  return nullptr;
}

HWND WaitForDialogOf(DWORD processId, const std::wstring& caption) {
  return WaitForDialogOf(processId, &caption);
}

// The message box's text: its one static control with text (the other
// holds the icon).
std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM param) -> BOOL {
        auto* out = reinterpret_cast<std::wstring*>(param);
        if (ClassOf(child) != L"Static") return TRUE;
        *out = WindowText(child);
        return out->empty() ? TRUE : FALSE;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// A key pressed in control nId: posted, as the keyboard would, so the
// dialog's own loop sees it and the sender never waits on a modal box.
void PressKey(HWND dialog, int nId, WPARAM key) {
  const HWND control = GetDlgItem(dialog, nId);
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

// Types a name into a file chooser's name field and presses its OK button.
// The field is the edit inside the name box (control 1148).
void ChooseInChooser(HWND chooser, const std::string& name) {
  HWND field = nullptr;
  EnumChildWindows(
      chooser,
      [](HWND child, LPARAM param) -> BOOL {
        if (GetDlgCtrlID(child) != 1148 || ClassOf(child) != L"Edit") return TRUE;
        *reinterpret_cast<HWND*>(param) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&field));
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win32::Widen(name).c_str()));
}

// Presses a message box's or chooser's OK button and waits until it has gone.
void PressOk(HWND box) {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (DWORD waited = 0; IsWindow(box) && waited < kPatienceMs; waited += 100) Sleep(100);
}

std::wstring ItemText(HWND dialog, int nId) { return WindowText(GetDlgItem(dialog, nId)); }

void SetItem(HWND dialog, int nId, const std::string& text) {
  SetDlgItemTextW(dialog, nId, win32::Widen(text).c_str());
}

// When TESSARY_SCREENSHOTS names a folder, the window as the screen shows
// it goes there as NAME.bmp (24 bits a pixel), for people to look at: that
// the labels show their characters, not boxes, and none is cut off.
void SaveScreenshotIfAsked(HWND window, const char* name) {
  const char* folder = std::getenv("TESSARY_SCREENSHOTS");
  if (!folder || !*folder) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(500);  // the other process paints in its own time
  RECT r;
  GetWindowRect(window, &r);
  const int cx = r.right - r.left;
  const int cy = r.bottom - r.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP picture = CreateCompatibleBitmap(screen, cx, cy);
  const HGDIOBJ previous = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, cx, cy, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = cx;
  info.biHeight = cy;
  info.biPlanes = 1;
  info.biBitCount = 24;
  const size_t stride = (static_cast<size_t>(cx) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(cy));
  GetDIBits(memory, picture, 0, static_cast<UINT>(cy), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // The file and info headers, little-endian (docs/formats/bitmap.md).
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](uint32_t value, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(0x4D42, 2);  // "BM"
  put(static_cast<uint32_t>(54 + pixels.size()), 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(cx), 4);
  put(static_cast<uint32_t>(cy), 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);  // no compression, sizes and colours implied
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  testsupport::WriteBytes(testsupport::FromUtf8(folder) / (std::string(name) + ".bmp"), bytes);
}

struct RegValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> DwordBytes(int32_t n) {
  const auto v = static_cast<uint32_t>(n);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> SzBytes(const std::string& text) {
  const std::wstring wide = win32::Widen(text);
  const auto* p = reinterpret_cast<const uint8_t*>(wide.c_str());
  return std::vector<uint8_t>(p, p + (wide.size() + 1) * sizeof(wchar_t));
}

// Four tiles in two columns and two rows whose west half lies at negative X,
// so the saved rectangle and its settings hold a negative number.
constexpr float kWest = -4000.0f;
constexpr float kNorth = 2786000.0f;

void WriteLibrary(const fs::path& folder, int columns = 2, int rows = 2) {
  fs::create_directories(folder);
  for (int column = 0; column < columns; ++column) {
    for (int row = 0; row < rows; ++row) {
      testsupport::TileParams tile;
      tile.left = kWest + 3251.0f * static_cast<float>(column);
      tile.top = kNorth - 3251.0f * static_cast<float>(row);
      char name[16];
      std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + column, 200 + row);
      testsupport::WriteTile(folder, name, tile);
    }
  }
}

// A version-1 catalogue with no records: the dialog takes it as it is and
// rescans the remembered folder.
void WriteVersion1Catalogue(const fs::path& path) {
  testsupport::WriteBytes(path, {1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x01, 0, 0});
}

class DialogEndToEndTest : public ::testing::Test {
 protected:
  DialogEndToEndTest() {
    // A name of its own for each test and run: the copy's profile name, and
    // with it its registry key, follows the executable's name.
    const std::string name = "tessary-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    exeName_ = win32::Widen(name);
    exe_ = dir_.path() / (name + ".exe");
    fs::copy_file(ProgramFolder() / "tessary.exe", exe_);
    // A portable copy, so that its catalogue is the STBDB.bin beside it.
    testsupport::WriteBytes(dir_.path() / kPortableMarker, {'x'});
    tiles_ = dir_.path() / "tiles";
    WriteLibrary(tiles_);
    WriteVersion1Catalogue(dir_.path() / "STBDB.bin");
    sectionKey_ = L"Software\\Ostrel\\Vantry\\" + exeName_ + L".INI\\Dialog";
  }
  ~DialogEndToEndTest() override {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, kPatienceMs);
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Ostrel\\Vantry\\" + exeName_ + L".INI").c_str());
  }

  // Paths as the dialog shows them: UTF-8, Windows separators.
  static std::string Utf8(const fs::path& path) { return testsupport::ToUtf8(path); }
  std::string TileFolder() const { return Utf8(tiles_) + "\\"; }

  void Remember(const wchar_t* name, const std::string& text) {
    const std::vector<uint8_t> bytes = SzBytes(text);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, sectionKey_.c_str(), name, REG_SZ, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  // A number of another section of the copy's profile.
  void Remember(const wchar_t* section, const wchar_t* name, int32_t n) {
    const std::vector<uint8_t> bytes = DwordBytes(n);
    const std::wstring key = L"Software\\Ostrel\\Vantry\\" + exeName_ + L".INI\\" + section;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }

  RegValue Setting(const wchar_t* name) const { return SettingIn(sectionKey_, name); }
  // A value of another section of the copy's profile.
  RegValue Setting(const wchar_t* section, const wchar_t* name) const {
    return SettingIn(L"Software\\Ostrel\\Vantry\\" + exeName_ + L".INI\\" + section, name);
  }
  static RegValue SettingIn(const std::wstring& key, const wchar_t* name) {
    RegValue value;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, &value.type, nullptr,
                     &size) != ERROR_SUCCESS) {
      return RegValue{};
    }
    value.bytes.resize(size);
    RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, &value.type,
                 value.bytes.data(), &size);
    value.bytes.resize(size);
    return value;
  }

  // Starts the copy and waits for its dialog.
  HWND Start() {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe_.wstring() + L"\"";
    if (!CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir_.path().c_str(), &startup, &process_)) {
      return nullptr;
    }
    return WaitForDialogOf(process_.dwProcessId, L"" TESSARY_CAPTION);
  }

  // The process's exit code once it ended, or -1 when it is still running.
  long WaitForExit() {
    if (WaitForSingleObject(process_.hProcess, kPatienceMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

  bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

  // The map tessary-cli.exe makes from the same catalogue and rectangle
  // (X and Y in metres, W and H in kilometres, as the fields hold them).
  std::vector<uint8_t> ReferenceMap(const std::string& x, const std::string& y,
                                    const std::string& w = "2", const std::string& h = "2") {
    const fs::path out = dir_.path() / "reference.bmp";
    fs::remove(out);
    if (!RunCli(L"--db \"" + (dir_.path() / "STBDB.bin").wstring() + L"\" map " + win32::Widen(x) +
                L" " + win32::Widen(y) + L" " + win32::Widen(w) + L" " + win32::Widen(h) + L" \"" +
                out.wstring() + L"\"")) {
      return {};
    }
    return ReadBytes(out);
  }

  // Runs tessary-cli.exe with the arguments; true when it ended with 0.
  static bool RunCli(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + (ProgramFolder() / "tessary-cli.exe").wstring() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION cli = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &cli)) {
      return false;
    }
    DWORD code = 1;
    if (WaitForSingleObject(cli.hProcess, kPatienceMs) == WAIT_OBJECT_0) GetExitCodeProcess(cli.hProcess, &code);
    CloseHandle(cli.hProcess);
    CloseHandle(cli.hThread);
    return code == 0;
  }

  // The map saved to `out` with the save button: message 2 names it, and
  // its box is closed.
  void SaveWithTheButton(HWND dialog, const std::string& out) {
    SetItem(dialog, IDC_TOPO_FILE, out);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), 0);
    const HWND box = WaitForDialogOf(process_.dwProcessId, exeName_);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), win32::Widen(std::string(MessageText(IDS_SAVED)) + "\n" + out));
    PressOk(box);
  }

  // When TESSARY_E2E_OUTPUT names a folder, the saved PDF goes there as
  // map-window.pdf, with map-window.bmp, tessary-cli.exe's bitmap of the
  // same rectangle, and corners.txt, the WGS84 latitude and longitude of
  // the map's frame (its whole pixels) south-west, north-west, north-east,
  // south-east: the order of the sheet's /LPTS.
  void HandOverSavedPdf(const std::vector<uint8_t>& pdf, const std::wstring& x,
                        const std::wstring& y, const std::wstring& w, const std::wstring& h) {
    const char* folder = std::getenv("TESSARY_E2E_OUTPUT");
    if (!folder || !*folder) return;
    const fs::path out = testsupport::FromUtf8(folder);
    fs::create_directories(out);
    const std::vector<uint8_t> map =
        ReferenceMap(win32::Narrow(x), win32::Narrow(y), win32::Narrow(w), win32::Narrow(h));
    ASSERT_FALSE(map.empty());
    const double west = std::stod(x), north = std::stod(y);
    const double pixel = 3251.0 / 1024;
    const double east = west + std::floor(std::stod(w) * 1000 * 1024 / 3251) * pixel;
    const double south = north - std::floor(std::stod(h) * 1000 * 1024 / 3251) * pixel;
    std::string corners;
    for (const geo::GridPoint g : {geo::GridPoint{west, south}, geo::GridPoint{west, north},
                                   geo::GridPoint{east, north}, geo::GridPoint{east, south}}) {
      geo::LatLon at{};
      ASSERT_TRUE(geo::ToLatLon(g, geo::Datum::kTwd97, geo::kZone121, &at).ok());
      char line[64];
      std::snprintf(line, sizeof line, "%.9f %.9f\n", at.latitude, at.longitude);
      corners += line;
    }
    testsupport::WriteBytes(out / "map-window.pdf", pdf);
    testsupport::WriteBytes(out / "map-window.bmp", map);
    testsupport::WriteBytes(out / "corners.txt", std::vector<uint8_t>(corners.begin(), corners.end()));
  }

  testsupport::TempDir dir_;
  std::wstring exeName_;
  fs::path exe_;
  fs::path tiles_;
  std::wstring sectionKey_;
  PROCESS_INFORMATION process_ = {};
};

// A version-1 catalogue makes the opening rescan the remembered folder: the
// count shows its four tiles, and the catalogue is written again as version
// 2 with them. Escape then ends the dialog.
TEST_F(DialogEndToEndTest, OpeningRescansTheRememberedFolderAfterAVersion1Catalogue) {
  Remember(L"TopoDir", TileFolder());
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);

  EXPECT_EQ(ItemText(dialog, IDC_STB_DIR), win32::Widen(TileFolder()));
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"4");
  EXPECT_EQ(ItemText(dialog, IDC_DIR_LIST), win32::Widen(TileFolder() + " + "));
  EXPECT_EQ(ItemText(dialog, IDC_X1), L"304000");
  EXPECT_EQ(ItemText(dialog, IDC_HEIGHT), L"2");
  SaveScreenshotIfAsked(dialog, "dialog");

  const std::vector<uint8_t> catalogue = ReadBytes(dir_.path() / "STBDB.bin");
  ASSERT_EQ(catalogue.size(), 12u + 4u * 288u);
  EXPECT_EQ(std::vector<uint8_t>(catalogue.begin(), catalogue.begin() + 12),
            (std::vector<uint8_t>{2, 0, 0, 0, 4, 0, 0, 0, 0x20, 0x01, 0, 0}));

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// The choose-folder button opens the open-file chooser with the tile filter;
// picking a tile catalogues its whole folder and remembers it. The
// choose-file button's save chooser starts in the output file's folder and
// adds ".bmp" to a name typed without it.
TEST_F(DialogEndToEndTest, ChoosersPickTheTileFolderAndTheOutputFile) {
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"0");

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_DIR, BN_CLICKED), 0);
  HWND chooser = WaitForDialogOf(process_.dwProcessId, nullptr, dialog);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(ItemText(chooser, 1136), L"Topo Data Files (*.stb)");  // the type box
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(chooser, 1040)));        // no read-only box
  ChooseInChooser(chooser, TileFolder() + "M101201.stb");
  PressOk(chooser);

  EXPECT_EQ(ItemText(dialog, IDC_STB_DIR), win32::Widen(TileFolder()));
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"4");
  EXPECT_EQ(Setting(L"TopoDir").bytes, SzBytes(TileFolder()));
  EXPECT_EQ(ReadBytes(dir_.path() / "STBDB.bin").size(), 12u + 4u * 288u);

  // The output field names a file that does not exist yet; the chooser
  // starts in its folder (1137, the "look in" box, shows the folder's name).
  SetItem(dialog, IDC_TOPO_FILE, Utf8(dir_.path()) + "\\old.bmp");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_FILE, BN_CLICKED), 0);
  chooser = WaitForDialogOf(process_.dwProcessId, nullptr, dialog);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(ItemText(chooser, 1136), L"Windows Bitmap Files (*.bmp)");
  EXPECT_EQ(ItemText(chooser, 1137), dir_.path().filename().wstring());
  ChooseInChooser(chooser, Utf8(dir_.path()) + "\\new");
  PressOk(chooser);
  EXPECT_EQ(ItemText(dialog, IDC_TOPO_FILE), win32::Widen(Utf8(dir_.path()) + "\\new.bmp"));

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// A damaged tile in the chosen folder: one box names it with its reason,
// and the good tiles are catalogued.
TEST_F(DialogEndToEndTest, ChoosingAFolderNamesTheFilesPassedOver) {
  testsupport::WriteBytes(tiles_ / "M109209.stb", {1, 2, 3});
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_DIR, BN_CLICKED), 0);
  const HWND chooser = WaitForDialogOf(process_.dwProcessId, nullptr, dialog);
  ASSERT_NE(chooser, nullptr);
  ChooseInChooser(chooser, TileFolder() + "M101201.stb");
  PressOk(chooser);

  const HWND box = WaitForDialogOf(process_.dwProcessId, exeName_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box),
            win32::Widen("以下檔案沒有加入圖檔資料庫:\n" + TileFolder() +
                         "M109209.stb: 不是 STB 地形圖檔 (短於 524400 位元組)."));
  PressOk(box);
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"4");

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// F1 shows the help text in a box of its own. The key comes as real input:
// the system turns only a typed F1 into WM_HELP, not a posted one.
TEST_F(DialogEndToEndTest, F1ShowsTheHelp) {
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  SetForegroundWindow(dialog);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);

  const HWND box = WaitForDialogOf(process_.dwProcessId, exeName_);
  ASSERT_NE(box, nullptr);
  // The help text, then the catalogue in use: this copy's own.
  const std::wstring text = MessageBoxText(box);
  const std::wstring help = win32::Widen(kHelpText);
  const std::wstring catalogue = (dir_.path() / "STBDB.bin").wstring();
  EXPECT_EQ(text.substr(0, help.size()), help);
  EXPECT_TRUE(text.size() > catalogue.size() &&
              text.substr(text.size() - catalogue.size()) == catalogue)
      << win32::Narrow(text);
  PressOk(box);

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// The save button shows message 2 with the path and stays; Enter in the height field then
// saves the map again, byte for byte as tessary-cli.exe makes it, stores the
// five values with their registry types, and ends.
TEST_F(DialogEndToEndTest, SaveSaysSoAndEnterSavesStoresTheRectangleAndEnds) {
  Remember(L"TopoDir", TileFolder());
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  // A Chinese file name, whatever the system's code page.
  const std::string out = Utf8(dir_.path()) + "\\地形圖.bmp";
  SetItem(dialog, IDC_X1, "-2000");
  SetItem(dialog, IDC_Y1, "2785000");
  SetItem(dialog, IDC_WIDTH, "2");
  SetItem(dialog, IDC_HEIGHT, "2");

  // The save button first: message 2 and the path written, and the dialog
  // stays.
  SaveWithTheButton(dialog, out);
  EXPECT_TRUE(Running());

  PressKey(dialog, IDC_HEIGHT, VK_RETURN);
  ASSERT_EQ(WaitForExit(), 0);

  ASSERT_TRUE(fs::exists(testsupport::FromUtf8(out)));
  const std::vector<uint8_t> map = ReadBytes(out);
  EXPECT_EQ(map, ReferenceMap("-2000", "2785000"));
  EXPECT_EQ(map.size(), 118u + 629u * 316u);  // 629 x 629 pixels, rows of 316 bytes

  struct Expected {
    const wchar_t* name;
    DWORD type;
    std::vector<uint8_t> bytes;
  };
  const Expected expected[] = {
      {L"TopoDir", REG_SZ, SzBytes(TileFolder())}, {L"TopoFile", REG_SZ, SzBytes(out)},
      {L"X1", REG_DWORD, DwordBytes(-2000)},       {L"Y1", REG_DWORD, DwordBytes(2785000)},
      {L"Width", REG_DWORD, DwordBytes(2)},        {L"Height", REG_DWORD, DwordBytes(2)},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(win32::Narrow(e.name));
    const RegValue value = Setting(e.name);
    EXPECT_EQ(value.type, e.type);
    EXPECT_EQ(value.bytes, e.bytes);
  }
}

// A rectangle that meets no tile: message 1 in a box captioned with the
// executable's name, the dialog stays; Escape then ends it, and neither a
// map nor a setting was written.
TEST_F(DialogEndToEndTest, RectangleMeetingNoTileShowsMessage1AndEscapeEndsWithoutSettings) {
  Remember(L"TopoDir", TileFolder());
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  const fs::path out = dir_.path() / "none.bmp";
  SetItem(dialog, IDC_X1, "900000");
  SetItem(dialog, IDC_TOPO_FILE, Utf8(out));

  PressKey(dialog, IDC_X1, VK_RETURN);
  const HWND box = WaitForDialogOf(process_.dwProcessId, exeName_);
  ASSERT_NE(box, nullptr);
  // IDS_NO_MAP's text, then where the library's tiles lie.
  EXPECT_EQ(MessageBoxText(box).rfind(win32::Widen(MessageText(IDS_NO_MAP)) + L"\n", 0), 0u);
  PressOk(box);

  EXPECT_TRUE(Running());
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_FALSE(fs::exists(out));

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
  for (const wchar_t* name : {L"TopoFile", L"X1", L"Y1", L"Width", L"Height"}) {
    EXPECT_EQ(Setting(name).type, static_cast<DWORD>(REG_NONE)) << win32::Narrow(name);
  }
}

// A GPX file of one track through the points of the TWD97 grid.
void WriteTrack(const fs::path& path, std::initializer_list<geo::GridPoint> points) {
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk><trkseg>\n";
  for (const geo::GridPoint& g : points) {
    geo::LatLon at{};
    ASSERT_TRUE(geo::ToLatLon(g, geo::Datum::kTwd97, geo::kZone121, &at).ok());
    char point[128];
    std::snprintf(point, sizeof point, "<trkpt lat=\"%.9f\" lon=\"%.9f\"/>\n", at.latitude, at.longitude);
    gpx += point;
  }
  gpx += "</trkseg></trk></gpx>\n";
  testsupport::WriteBytes(path, std::vector<uint8_t>(gpx.begin(), gpx.end()));
}

// A visible window of the process of the given class (the map window).
HWND FindWindowOfClass(DWORD processId, const wchar_t* cls) {
  struct Query {
    DWORD processId;
    const wchar_t* cls;
    HWND found = nullptr;
  } query{processId, cls};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* q = reinterpret_cast<Query*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != q->processId || !IsWindowVisible(window) || ClassOf(window) != q->cls) return TRUE;
        q->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND WaitForWindowOfClass(DWORD processId, const wchar_t* cls) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    if (HWND window = FindWindowOfClass(processId, cls)) return window;
    Sleep(100);
  }
  return nullptr;
}

// A message handled before this returns (the window's own thread runs it).
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kPatienceMs, &result);
  return static_cast<LRESULT>(result);
}

void Click(HWND window, int nId) {
  Send(window, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, nId)));
}

// The read-out after the pointer moved to p of the canvas.
std::wstring CursorAt(HWND map, POINT p) {
  Send(GetDlgItem(map, mapwindow::kCursor), WM_NULL, 0, 0);
  Send(GetDlgItem(map, mapwindow::kCanvas), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  return WindowText(GetDlgItem(map, mapwindow::kCursor));
}

// The map window as a user drives it: opened from the dialog's button, the
// rectangle centred at a typed grid point and dragged on the map, the wheel
// zooming about the pointer, the datum chosen, a GPX with a Chinese name
// opened and the rectangle fitted round it, the print scale edited and a PDF
// saved from the dialog; the dialog's fields and the registry follow, and
// the window, closed, keeps its place.
TEST_F(DialogEndToEndTest, MapWindowDrivesTheDialogsRectangleAndKeepsItsSettings) {
  Remember(L"TopoDir", TileFolder());
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  SetItem(dialog, IDC_WIDTH, "2");
  SetItem(dialog, IDC_HEIGHT, "2");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAP_WINDOW, BN_CLICKED), 0);
  const HWND map = WaitForWindowOfClass(process_.dwProcessId, L"TessaryMapWindow");
  ASSERT_NE(map, nullptr);
  const HWND canvas = GetDlgItem(map, mapwindow::kCanvas);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(WindowText(map), L"地圖 - 座標系統未知");

  // A grid point typed: the rectangle is centred there, its size kept. The
  // library's middle, which the window shows at its own middle.
  const double middleX = kWest + 3251.0, middleY = kNorth - 3251.0;
  SendMessageW(GetDlgItem(map, mapwindow::kPoint), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(std::to_wstring(int(middleX)).append(L" ").append(std::to_wstring(int(middleY))).c_str()));
  Click(map, mapwindow::kCentreRectangle);
  EXPECT_EQ(ItemText(dialog, IDC_X1), std::to_wstring(int(middleX) - 1000));
  EXPECT_EQ(ItemText(dialog, IDC_Y1), std::to_wstring(int(middleY) + 1000));

  // Dragged 40 pixels east from the middle: X grows, Y and the size stay.
  RECT client;
  GetClientRect(canvas, &client);
  const POINT middle = {client.right / 2, client.bottom / 2};
  Send(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
  Send(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle.x + 20, middle.y));
  Send(canvas, WM_LBUTTONUP, 0, MAKELPARAM(middle.x + 40, middle.y));
  EXPECT_GT(std::stoi(ItemText(dialog, IDC_X1)), int(middleX) - 1000 + 100);
  EXPECT_EQ(ItemText(dialog, IDC_Y1), std::to_wstring(int(middleY) + 1000));
  EXPECT_EQ(ItemText(dialog, IDC_WIDTH), L"2");

  // The wheel zooms about the pointer: the ground under it stays, the
  // ground elsewhere moves.
  const POINT under = {client.right / 4, client.bottom / 3}, elsewhere = {client.right - 10, 10};
  const std::wstring underBefore = CursorAt(map, under), elsewhereBefore = CursorAt(map, elsewhere);
  EXPECT_EQ(underBefore.rfind(L"X ", 0), 0u) << win32::Narrow(underBefore);
  POINT screen = under;
  ClientToScreen(canvas, &screen);
  Send(canvas, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(CursorAt(map, under), underBefore);
  EXPECT_NE(CursorAt(map, elsewhere), elsewhereBefore);

  // The datum chosen: the title says it, and a GPX can be read.
  const HWND datum = GetDlgItem(map, mapwindow::kDatum);
  Send(datum, CB_SETCURSEL, 0, 0);
  Send(map, WM_COMMAND, MAKEWPARAM(mapwindow::kDatum, CBN_SELCHANGE), reinterpret_cast<LPARAM>(datum));
  EXPECT_EQ(WindowText(map), L"地圖 - TWD97");

  // A track of two points 1500 m apart each way, the file named in Chinese.
  const std::string track = Utf8(dir_.path()) + "\\航跡.gpx";
  WriteTrack(testsupport::FromUtf8(track), {{middleX - 750, middleY + 750}, {middleX + 750, middleY - 750}});
  PostMessageW(map, WM_COMMAND, MAKEWPARAM(mapwindow::kOpenGpx, BN_CLICKED), 0);
  const HWND chooser = WaitForDialogOf(process_.dwProcessId, nullptr, dialog);
  ASSERT_NE(chooser, nullptr);
  ChooseInChooser(chooser, track);
  PressOk(chooser);
  // Fitted round the track with 500 m each side: 2500 m, whole kilometres up.
  for (DWORD waited = 0; waited < kPatienceMs && IsWindowEnabled(map) == FALSE; waited += 100) Sleep(100);
  Click(map, mapwindow::kFitTrack);
  const int west = std::stoi(ItemText(dialog, IDC_X1)), north = std::stoi(ItemText(dialog, IDC_Y1));
  EXPECT_NEAR(west, middleX - 1250, 1);
  EXPECT_NEAR(north, middleY + 1250, 1);
  EXPECT_EQ(ItemText(dialog, IDC_WIDTH), L"3");
  EXPECT_EQ(ItemText(dialog, IDC_HEIGHT), L"3");

  // The print scale edited in the window is the Print section's, and so
  // are the magnetic-north lines ticked.
  SendMessageW(GetDlgItem(map, mapwindow::kScale), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"25000"));
  EXPECT_EQ(Setting(L"Print", L"Scale").bytes, DwordBytes(25000));
  Send(GetDlgItem(map, mapwindow::kMagnetic), BM_CLICK, 0, 0);
  EXPECT_EQ(Setting(L"Print", L"MagneticLines").bytes, DwordBytes(1));

  // A PDF output: the window shows the sheets, and the dialog saves it.
  const std::string pdf = Utf8(dir_.path()) + "\\地形圖.pdf";
  SetItem(dialog, IDC_TOPO_FILE, pdf);
  EXPECT_NE(WindowText(GetDlgItem(map, mapwindow::kStatus)).find(L"PDF 1:25000 "), std::wstring::npos)
      << win32::Narrow(WindowText(GetDlgItem(map, mapwindow::kStatus)));
  // The whole library for the picture, the read-out in both datums.
  Click(map, mapwindow::kWholeLibrary);
  EXPECT_NE(CursorAt(map, middle).find(L"WGS84 "), std::wstring::npos);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), 0);
  const HWND box = WaitForDialogOf(process_.dwProcessId, exeName_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box).rfind(win32::Widen(MessageText(IDS_SAVED)), 0), 0u)
      << win32::Narrow(MessageBoxText(box));
  PressOk(box);
  const std::vector<uint8_t> bytes = ReadBytes(testsupport::FromUtf8(pdf));
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
  // What a reader finds in it is judged on the Linux side, by qpdf and
  // poppler (saved_pdf_check.py): the PDF, the bitmap of the fields'
  // rectangle, and the rectangle's frame corners in WGS84.
  HandOverSavedPdf(bytes, ItemText(dialog, IDC_X1), ItemText(dialog, IDC_Y1),
                   ItemText(dialog, IDC_WIDTH), ItemText(dialog, IDC_HEIGHT));

  // Closed, the window is hidden and its place stored; the button shows it again.
  RECT frame;
  GetWindowRect(map, &frame);
  Send(map, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(map));
  EXPECT_EQ(Setting(L"MapWindow", L"Width").bytes, DwordBytes(frame.right - frame.left));
  EXPECT_EQ(Setting(L"MapWindow", L"Left").bytes, DwordBytes(frame.left));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAP_WINDOW, BN_CLICKED), 0);
  EXPECT_EQ(WaitForWindowOfClass(process_.dwProcessId, L"TessaryMapWindow"), map);

  // The keys as in a dialog, through the dialog's own loop: Enter in the
  // point's field goes there, Escape closes the window.
  const HWND point = GetDlgItem(map, mapwindow::kPoint);
  SendMessageW(point, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0 2782000"));
  PostMessageW(point, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(point, WM_KEYUP, VK_RETURN, 0xC0000001);
  int x = INT32_MAX, y = INT32_MAX;
  for (DWORD waited = 0; waited < kPatienceMs && std::abs(x) > 20; waited += 100) {
    Sleep(100);
    std::swscanf(CursorAt(map, middle).c_str(), L"X %d Y %d", &x, &y);
  }
  EXPECT_NEAR(x, 0, 20);
  EXPECT_NEAR(y, 2782000, 20);
  PostMessageW(point, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageW(point, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  for (DWORD waited = 0; waited < kPatienceMs && IsWindowVisible(map); waited += 100) Sleep(100);
  EXPECT_FALSE(IsWindowVisible(map));

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// Hatched pixels (a tile that cannot be read) in the middle half of the
// canvas as the screen shows it.
int HatchedPixels(HWND canvas) {
  RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Sleep(300);
  RECT client;
  GetClientRect(canvas, &client);
  POINT origin = {0, 0};
  ClientToScreen(canvas, &origin);
  const HDC screen = GetDC(nullptr);
  int hatched = 0;
  for (int y = client.bottom / 4; y < client.bottom * 3 / 4; y += 3) {
    for (int x = client.right / 4; x < client.right * 3 / 4; x += 3) {
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      for (const uint32_t hatch : {view::kHatchColour, view::kUnreadableColour}) {
        hatched += c == RGB(view::RedOf(hatch), view::GreenOf(hatch), view::BlueOf(hatch));
      }
    }
  }
  ReleaseDC(nullptr, screen);
  return hatched;
}

// Waits until the window's status line does (or does not) hold `part`.
bool WaitForStatus(HWND map, const std::wstring& part, bool present) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    const std::wstring status = WindowText(GetDlgItem(map, mapwindow::kStatus));
    if ((status.find(part) != std::wstring::npos) == present) return true;
    Sleep(100);
  }
  return false;
}

// Tiles in a Chinese-named folder on a share, named in its long form
// (\\?\UNC\...): the library is catalogued, shown, and saved from onto the
// share by its \\server\share name; the window minimised while its
// overviews are built comes back with its view; the folder renamed away
// while the window is open is hatched and counted in the status, the
// window still answering, until it is back. (Wine's file chooser takes no
// \\server\share name, so a track on a share is opened in windows_tests.)
TEST_F(DialogEndToEndTest, MapWindowOnAShareMinimisedAndWithItsFolderGone) {
  fs::create_directories(dir_.path() / "share");
  testsupport::ShareFolder share(dir_.path() / "share", "e2e-" + std::to_string(GetCurrentProcessId()));
  if (!share.Usable()) GTEST_SKIP() << "no share reaches a local folder here";
  // Six by six tiles, so that the overviews take a while.
  WriteLibrary(share.Local() / testsupport::FromUtf8("圖資"), 6, 6);
  const std::string tiles = share.LongForm() + "\\圖資\\";
  Remember(L"TopoDir", tiles);
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, IDC_STB_DIR), win32::Widen(tiles));
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"36");

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAP_WINDOW, BN_CLICKED), 0);
  const HWND map = WaitForWindowOfClass(process_.dwProcessId, L"TessaryMapWindow");
  ASSERT_NE(map, nullptr);
  const HWND canvas = GetDlgItem(map, mapwindow::kCanvas);
  RECT before;
  GetClientRect(canvas, &before);
  const POINT middle = {before.right / 2, before.bottom / 2};
  const std::wstring readout = CursorAt(map, middle);

  // Minimised at once, while the workers build: a frame of no pixels, and
  // the window still answers.
  Send(map, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(map));
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(map, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
  Sleep(500);
  Send(map, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(map));
  RECT after;
  GetClientRect(canvas, &after);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(CursorAt(map, middle), readout);
  // The builds carried on to the end.
  for (DWORD waited = 0; waited < kPatienceMs && IsWindowVisible(GetDlgItem(map, mapwindow::kProgress));
       waited += 100) {
    Sleep(100);
  }
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(map, mapwindow::kProgress)));
  EXPECT_EQ(HatchedPixels(canvas), 0);

  // Saved onto the share, from the share's tiles, as tessary-cli.exe makes it.
  const std::string out = share.Unc() + "\\地形圖.bmp";
  SetItem(dialog, IDC_X1, "-2000");
  SetItem(dialog, IDC_Y1, "2785000");
  SaveWithTheButton(dialog, out);
  EXPECT_EQ(ReadBytes(testsupport::FromUtf8(out)), ReferenceMap("-2000", "2785000"));

  // The whole library in view, then its folder renamed away.
  Click(map, mapwindow::kWholeLibrary);
  const fs::path folder = share.Local() / testsupport::FromUtf8("圖資");
  fs::path gone = folder;
  gone += "-gone";
  fs::rename(folder, gone);
  EXPECT_TRUE(WaitForStatus(map, L"36 個圖檔現在無法讀取", true))
      << win32::Narrow(WindowText(GetDlgItem(map, mapwindow::kStatus)));
  EXPECT_NE(SendMessageTimeoutW(map, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
  EXPECT_GT(HatchedPixels(canvas), 0);
  fs::rename(gone, folder);
  EXPECT_TRUE(WaitForStatus(map, L"個圖檔現在無法讀取", false))
      << win32::Narrow(WindowText(GetDlgItem(map, mapwindow::kStatus)));
  EXPECT_EQ(HatchedPixels(canvas), 0);

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

// The map window on the demo library, for the documentation: when
// TESSARY_SCREENSHOTS names a folder (scripts/screenshot), the window as
// the screen shows it goes there as map-window-windows.bmp. The demo's
// walk with its waypoints, the rectangle fitted round it, a PDF's sheets
// at 1:10 000, a GPS point gone to, and the read-out under the pointer.
TEST_F(DialogEndToEndTest, MapWindowOnTheDemoLibraryForTheDocumentation) {
  const char* shots = std::getenv("TESSARY_SCREENSHOTS");
  if (!shots || !*shots) GTEST_SKIP() << "TESSARY_SCREENSHOTS names no folder";
  const fs::path demo = dir_.path() / "demo";
  ASSERT_TRUE(RunCli(L"--db \"" + (dir_.path() / "demo.bin").wstring() + L"\" demo \"" + demo.wstring() + L"\""));
  Remember(L"TopoDir", Utf8(demo) + "\\");
  Remember(L"Print", L"Scale", 10000);
  const HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, IDC_STB_COUNT), L"64");
  SetItem(dialog, IDC_TOPO_FILE, Utf8(demo) + "\\map.pdf");

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAP_WINDOW, BN_CLICKED), 0);
  const HWND map = WaitForWindowOfClass(process_.dwProcessId, L"TessaryMapWindow");
  ASSERT_NE(map, nullptr);
  const HWND canvas = GetDlgItem(map, mapwindow::kCanvas);
  const HWND datum = GetDlgItem(map, mapwindow::kDatum);
  Send(datum, CB_SETCURSEL, 0, 0);
  Send(map, WM_COMMAND, MAKEWPARAM(mapwindow::kDatum, CBN_SELCHANGE), reinterpret_cast<LPARAM>(datum));
  PostMessageW(map, WM_COMMAND, MAKEWPARAM(mapwindow::kOpenGpx, BN_CLICKED), 0);
  const HWND chooser = WaitForDialogOf(process_.dwProcessId, nullptr, dialog);
  ASSERT_NE(chooser, nullptr);
  ChooseInChooser(chooser, Utf8(demo) + "\\walk.gpx");
  PressOk(chooser);
  Click(map, mapwindow::kFitTrack);
  EXPECT_EQ(ItemText(dialog, IDC_WIDTH), L"2");

  // From the whole library, the summit's latitude and longitude gone to,
  // and the wheel turned over it.
  Click(map, mapwindow::kWholeLibrary);
  SendMessageW(GetDlgItem(map, mapwindow::kPoint), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(L"25.18256 121.54499"));
  Click(map, mapwindow::kGoTo);
  RECT client;
  GetClientRect(canvas, &client);
  POINT middle = {client.right / 2, client.bottom / 2};
  POINT screen = middle;
  ClientToScreen(canvas, &screen);
  Send(canvas, WM_MOUSEWHEEL, MAKEWPARAM(0, 5 * WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
  for (DWORD waited = 0; waited < kPatienceMs && IsWindowVisible(GetDlgItem(map, mapwindow::kProgress));
       waited += 100) {
    Sleep(100);
  }
  Sleep(500);  // the last tiles read and drawn
  EXPECT_NE(CursorAt(map, {middle.x + 40, middle.y + 30}).find(L"WGS84 "), std::wstring::npos);
  SaveScreenshotIfAsked(map, "map-window-windows");

  PressKey(dialog, IDOK, VK_ESCAPE);
  EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace

