// The output name the auto-name command builds.
#include <gtest/gtest.h>

#include <string>

#include "compose/AutoName.h"

namespace {

// "/圖圖…圖/": 85 characters of 3 bytes each between two slashes.
std::string ChineseFolder() {
  std::string folder = "/";
  for (int i = 0; i < 85; ++i) folder += "\xe5\x9c\x96";
  folder += '/';
  return folder;
}

TEST(AutoName, ReplacesTheFileNameKeepingFolderAndExtension) {
  struct Case {
    const char* path;
    int32_t x, y, w, h;
    const char* expected;
  };
  const Case cases[] = {
      {"D:\\maps\\old.bmp", 304000, 2786000, 2, 2, "D:\\maps\\3042K27862K.bmp"},
      {"", 5000, 12000, 10, 3, "00510K00123K"},
      {"", 5999, 12000, 10, 3, "00510K00123K"},  // the part below a kilometre is dropped
      {"D:\\maps\\", 304000, 2786000, 2, 2, "D:\\maps\\3042K27862K"},
      {"D:\\maps\\old.tar.bmp", 304000, 2786000, 2, 2, "D:\\maps\\3042K27862K.bmp"},
      {"/home/me/maps/old.bmp", 304000, 2786000, 20, 10, "/home/me/maps/30420K278610K.bmp"},
      {"old", 304000, 2786000, 2, 2, "3042K27862K"},
      {"C:old.bmp", 304000, 2786000, 2, 2, "C:3042K27862K.bmp"},
      // Division truncates toward zero; a sign takes one of the digits.
      {"", -5999, -12000, -2, 0, "-05-2K-0120K"},
      {"", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, "-2147483-2147483648K21474832147483647K"},
  };
  for (const Case& c : cases) {
    std::string name = "untouched";
    ASSERT_EQ(BuildAutoName(c.path, c.x, c.y, c.w, c.h, &name), 1) << c.path;
    EXPECT_EQ(name, c.expected) << c.path;
  }
}

TEST(AutoName, RefusesPathsBeyondTheLimits) {
  const std::string name = "3042K27862K";  // 11 bytes
  struct Case {
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {std::string(247, 'd') + "/old", 1},            // folder 248 + name 11 = 259
      {std::string(248, 'd') + "/old", 0},            // 260
      {"D:" + std::string(241, 'd') + "\\x.bmp", 1},  // 2 + 242 + 11 + 4 = 259
      {"D:" + std::string(242, 'd') + "\\x.bmp", 0},  // 260
      {std::string(255, 'd') + "/old", 0},            // a folder of 256 bytes
      {std::string(254, 'd') + "/old", 0},            // a folder of 255, but 266 in all
      {"old." + std::string(255, 'e'), 0},            // an extension of 256 bytes
      {"old." + std::string(247, 'e'), 1},            // name 11 + extension 248 = 259
      {"old." + std::string(248, 'e'), 0},            // 260
      {std::string(2000, 'n') + ".bmp", 1},           // a long old name is dropped
      // Limits count bytes, not characters: 85 three-byte characters and two
      // slashes make a folder of 257 bytes.
      {ChineseFolder() + "a.bmp", 0},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(BuildAutoName(c.path, 304000, 2786000, 2, 2, &out), c.expected) << c.path.size();
    if (c.expected) {
      EXPECT_LE(out.size(), 259u);
      EXPECT_NE(out.find(name), std::string::npos);
    } else {
      EXPECT_EQ(out, "untouched");
    }
  }
}

}  // namespace
