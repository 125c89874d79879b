// The registry settings: where they live, how each type is stored, and what
// a value that cannot be read or written gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win32/RegistrySettings.h"
#include "win32/WideText.h"
#include "win32/Win32.h"

namespace {

// Checks CRegistrySettings against the real registry under HKEY_CURRENT_USER. Tests write through
// the class and look at the stored type and bytes with Raw, or plant bytes with SetRaw and read
// them back through the class, so neither direction is judged by the class alone. The fixture
// builds the key paths on its own from the profile name, and they must match where the class
// stores its values. Its destructor then deletes the test's whole profile key.
constexpr char kSection[] = "Dialog";

struct RawValue {
  // REG_NONE with no bytes is also what Raw returns when the value cannot be read.
  DWORD type = REG_NONE;
  std::vector<uint8_t> bytes;
};

// Each test has a profile of its own, so runs and tests never meet, and
// removes it afterwards.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  RegistrySettingsTest()
      : profile_("tessary-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".INI"),
        settings_(profile_) {}
  // Runs even when an ASSERT ends the test body early. The result is ignored, since a test that
  // wrote nothing may have no key to delete.
  ~RegistrySettingsTest() override { RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str()); }

  std::wstring ProfileKey() const { return L"Software\\Ostrel\\Vantry\\" + win32::Widen(profile_); }
  // The last part is kSection spelled wide; the two must change together.
  std::wstring SectionKey() const { return ProfileKey() + L"\\Dialog"; }

  // The value as it lies in the registry, or type REG_NONE when absent.
  RawValue Raw(const wchar_t* name) const {
    RawValue raw;
    DWORD bytes = 0;
    // With no buffer this call gives only the type and size. RRF_NOEXPAND keeps a REG_EXPAND_SZ as
    // stored, instead of expanded and reported as REG_SZ.
    if (RegGetValueW(HKEY_CURRENT_USER, SectionKey().c_str(), name, RRF_RT_ANY | RRF_NOEXPAND,
                     &raw.type, nullptr, &bytes) != ERROR_SUCCESS) {
      return RawValue{};
    }
    raw.bytes.resize(bytes);
    RegGetValueW(HKEY_CURRENT_USER, SectionKey().c_str(), name, RRF_RT_ANY | RRF_NOEXPAND,
                 &raw.type, raw.bytes.data(), &bytes);
    // The first size may leave room for a terminator that RegGetValueW might have to add; the
    // second call gives the count really filled.
    raw.bytes.resize(bytes);
    return raw;
  }

  // A failed ASSERT here leaves only this helper, and the calling test goes on. Callers first
  // write a number through settings_, so the section key exists.
  void SetRaw(const wchar_t* name, DWORD type, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, SectionKey().c_str(), name, type, bytes.data(),
                              static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }

  // Must stay declared before settings_, which is constructed from it.
  std::string profile_;
  CRegistrySettings settings_;
};

// The terminator can be counted in because c_str() always has one after the text: "5" gives 35 00
// 00 00 with it and 35 00 without.
std::vector<uint8_t> Utf16Bytes(const std::wstring& text, bool terminator) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
  return std::vector<uint8_t>(p, p + (text.size() + (terminator ? 1 : 0)) * sizeof(wchar_t));
}

TEST_F(RegistrySettingsTest, MissingValuesGiveTheDefaults) {
  EXPECT_EQ(settings_.GetProfileString(kSection, "TopoDir", "D:\\maps\\"), "D:\\maps\\");
  EXPECT_EQ(settings_.GetProfileInt(kSection, "X1", 304000), 304000);
  EXPECT_EQ(settings_.GetProfileInt(kSection, "Width", -2), -2);
}

TEST_F(RegistrySettingsTest, TextsAreStoredAsRegSzInUtf16) {
  // The empty text must come back as empty and not as the default, so it has to be stored as a
  // value holding just a terminator.
  const char* const texts[] = {"", "C:\\tiles\\", "D:\\地形圖\\3042K27862K.bmp",
                               "\\\\server\\share\\"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(settings_.WriteProfileString(kSection, "TopoFile", text));
    EXPECT_EQ(settings_.GetProfileString(kSection, "TopoFile", "default"), text);
    const RawValue raw = Raw(L"TopoFile");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.bytes, Utf16Bytes(win32::Widen(text), true));
  }
}

TEST_F(RegistrySettingsTest, NumbersAreStoredAsTheirDwordPattern) {
  const int32_t numbers[] = {0, 2, 304000, 2786000, -1, -304000, INT32_MIN, INT32_MAX};
  for (const int32_t n : numbers) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(settings_.WriteProfileInt(kSection, "X1", n));
    // The default 7 is not among the numbers, so a failed read cannot pass for a good one.
    EXPECT_EQ(settings_.GetProfileInt(kSection, "X1", 7), n);
    const RawValue raw = Raw(L"X1");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_DWORD));
    // The pattern is stored low byte first: 304000 is 0x0004A380 and gives 80 A3 04 00, while -1
    // gives FF FF FF FF.
    const auto pattern = static_cast<uint32_t>(n);
    EXPECT_EQ(raw.bytes,
              (std::vector<uint8_t>{
                  static_cast<uint8_t>(pattern), static_cast<uint8_t>(pattern >> 8),
                  static_cast<uint8_t>(pattern >> 16), static_cast<uint8_t>(pattern >> 24)}));
  }
}

// Values written by hand or by another program: only a REG_SZ reads as a
// text and only a four-byte REG_DWORD as a number.
TEST_F(RegistrySettingsTest, ValuesOfTheWrongTypeOrSizeGiveTheDefault) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<uint8_t> bytes;
  };
  const std::vector<uint8_t> five = {5, 0, 0, 0};
  // Sz, ExpandSz and Binary4 are four bytes long, so only their type can rule them out as numbers.
  // Dword2 and Qword fail by size or type though they begin with a 5, and OddSz ends in half a
  // character.
  const Case cases[] = {
      {L"Sz", REG_SZ, Utf16Bytes(L"5", true)},
      {L"ExpandSz", REG_EXPAND_SZ, Utf16Bytes(L"5", true)},
      {L"Binary4", REG_BINARY, five},
      {L"Dword2", REG_DWORD, {5, 0}},
      {L"Qword", REG_QWORD, {5, 0, 0, 0, 0, 0, 0, 0}},
      {L"OddSz", REG_SZ, {'a', 0, 'b'}},
  };
  ASSERT_TRUE(settings_.WriteProfileInt(kSection, "Dword", 5));  // creates the section
  for (const Case& c : cases) SetRaw(c.name, c.type, c.bytes);

  for (const Case& c : cases) {
    SCOPED_TRACE(win32::Narrow(c.name));
    const std::string name = win32::Narrow(c.name);
    EXPECT_EQ(settings_.GetProfileInt(kSection, name.c_str(), -9), -9);
    // Leaves out only Sz, the one well-formed text, which is read after the loop.
    if (c.type != REG_SZ || c.bytes.size() % 2 != 0) {
      EXPECT_EQ(settings_.GetProfileString(kSection, name.c_str(), "def"), "def");
    }
  }
  EXPECT_EQ(settings_.GetProfileString(kSection, "Dword", "def"), "def");
  EXPECT_EQ(settings_.GetProfileString(kSection, "Sz", "def"), "5");
}

TEST_F(RegistrySettingsTest, TextWithoutTerminatorReadsToTheValuesEnd) {
  ASSERT_TRUE(settings_.WriteProfileInt(kSection, "Width", 2));
  // Six characters in twelve bytes; the closing backslash would be lost if the reader took the
  // last character for a terminator.
  SetRaw(L"TopoDir", REG_SZ, Utf16Bytes(L"C:\\地形\\", false));
  EXPECT_EQ(settings_.GetProfileString(kSection, "TopoDir", ""), "C:\\地形\\");
}

// A renamed copy of the program has a profile name, and so settings, of its
// own.
TEST_F(RegistrySettingsTest, EachProfileNameHasItsOwnKey) {
  ASSERT_TRUE(settings_.WriteProfileInt(kSection, "Height", 9));
  CRegistrySettings other(profile_ + "2");
  EXPECT_EQ(other.GetProfileInt(kSection, "Height", 2), 2);
  // The fixture's destructor deletes only the key of profile_, so this second one is removed here.
  RegDeleteTreeW(HKEY_CURRENT_USER, (ProfileKey() + L"2").c_str());
  EXPECT_EQ(Raw(L"Height").type, static_cast<DWORD>(REG_DWORD));
}

// A volatile profile key cannot hold the lasting section key below it, so
// every write fails there: false, and nothing else appears or changes.
TEST_F(RegistrySettingsTest, FailedWriteReturnsFalseAndChangesNothing) {
  HKEY profileKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKey().c_str(), 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &profileKey, nullptr),
            ERROR_SUCCESS);
  const DWORD kept = 7;
  ASSERT_EQ(RegSetValueExW(profileKey, L"Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kept),
                           sizeof kept),
            ERROR_SUCCESS);

  EXPECT_FALSE(settings_.WriteProfileString(kSection, "TopoFile", "D:\\a.bmp"));
  EXPECT_FALSE(settings_.WriteProfileInt(kSection, "X1", -5));
  // The default shows that the refused -5 was not kept anywhere the class reads from.
  EXPECT_EQ(settings_.GetProfileInt(kSection, "X1", 304000), 304000);

  HKEY section = nullptr;
  EXPECT_NE(RegOpenKeyExW(profileKey, L"Dialog", 0, KEY_READ, &section), ERROR_SUCCESS);
  // Starts at 0, unlike kept, so a query that fills in nothing cannot match.
  DWORD value = 0;
  DWORD bytes = sizeof value;
  EXPECT_EQ(RegQueryValueExW(profileKey, L"Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(value, kept);
  RegCloseKey(profileKey);
}

}  // namespace
