/*
 * Checks the folder lookups, the replaceable tick source and the byte reader and writer of the
 * platform layer. The path tests use real directories under /tmp and steer the lookups through
 * HOME and XDG_CONFIG_HOME. Those variables belong to the whole process and keep their values
 * after a test, so a test that depends on one has to set it first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bytes.h"
#include "platform/paths.h"
#include "platform/ticks.h"

using namespace topo;

namespace {
// mkdtemp() writes the final name over the X's, so the template must be a writable array; the
// return copies it into a string before the array goes away.
std::string tempFolder() {
  char t[] = "/tmp/topo-platform-XXXXXX";
  return mkdtemp(t);
}
}  // namespace

TEST(Paths, InstallFolderFromOverrideOrNothing) {
  std::string dir = tempFolder();
  std::string out;
  ASSERT_TRUE(platform::readInstallPath(dir + "/", out));
  EXPECT_EQ(out, dir);  // no trailing slash: resource paths append "/fonts/..."
  EXPECT_FALSE(platform::readInstallPath(dir + "/missing", out));
  EXPECT_FALSE(platform::readInstallPath("/" + std::string(600, 'x'), out));
}

TEST(Paths, UserFolderFollowsXdgConfigHomeAndIsCreated) {
  std::string home = tempFolder();
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::userFolder(), home + "/.config/topolumina");
  setenv("XDG_CONFIG_HOME", (home + "/cfg/deeper").c_str(), 1);
  EXPECT_EQ(platform::userFolder(), home + "/cfg/deeper/topolumina");
  EXPECT_EQ(platform::settingsFilePath(), home + "/cfg/deeper/topolumina/user.conf");
  ASSERT_TRUE(platform::ensureUserFolder());
  EXPECT_TRUE(platform::isDirectory(home + "/cfg/deeper/topolumina"));
  // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(platform::userFolder(), home + "/.config/topolumina");
}

TEST(Paths, RelativePathsAreTakenFromTheGivenFolder) {
  struct Case {
    const char* path;
    const char* base;
    const char* absolute;
  };
  // The join is purely textual: ".." and "." stay in the result, a base ending in "/" gets no
  // second one, and an empty path or base leaves the path as it was.
  for (const Case& c : {Case{"home/x.t2d", "/", "/home/x.t2d"}, {"x.t2d", "/work/a", "/work/a/x.t2d"},
                        {"../b/x.t2d", "/work/a", "/work/a/../b/x.t2d"}, {"/abs/x.t2d", "/work", "/abs/x.t2d"},
                        {"", "/work", ""}, {"x.t2d", "", "x.t2d"}, {"./x.t2d", "/w/", "/w/./x.t2d"}})
    EXPECT_EQ(platform::absolutePath(c.path, c.base), c.absolute) << c.path << " in " << c.base;
  // The folder the process runs in.
  std::string dir = tempFolder();
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(platform::currentFolder(), dir);
  // The working directory is shared by the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(before), 0);
}

TEST(Paths, StartFolderPrefersDocuments) {
  std::string home = tempFolder();
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(platform::startFolder(), home);
  mkdir((home + "/Documents").c_str(), 0700);
  EXPECT_EQ(platform::startFolder(), home + "/Documents");
}

TEST(Ticks, SourceCanBeReplacedAndRestored) {
  uint32_t fake = 0xFFFFFFF0u;
  // The lambda holds fake by reference, so later changes show without installing it again; it must
  // be removed before fake goes out of scope.
  platform::setTickSource([&] { return fake; });
  EXPECT_EQ(platform::tickCount(), 0xFFFFFFF0u);
  fake += 0x20;  // wraps like the system counter
  EXPECT_EQ(platform::tickCount(), 0x10u);
  platform::setTickSource({});
  uint32_t a = platform::tickCount();
  platform::sleepMs(20);
  uint32_t b = platform::tickCount();
  // Unsigned subtraction stays right across a wrap: 0x10 - 0xFFFFFFF0 is 0x20. The bound is below
  // 20 to allow for a coarse clock.
  EXPECT_GE(static_cast<uint32_t>(b - a), 15u);
}

TEST(Bytes, ReaderFailsOnShortReadsAndStaysFailed) {
  ByteWriter w;
  w.i32(-2);
  w.u16(0xBEEF);
  w.f32(1.5f);
  w.fixedText("abcdef", 4);
  ByteReader r(w.data());
  int32_t i;
  uint16_t u;
  float f;
  std::string s;
  ASSERT_TRUE(r.i32(i) && r.u16(u) && r.f32(f) && r.fixedText(s, 4));
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0xBEEF);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(w.data()[0], 0xFE);  // little-endian
  uint8_t b;
  EXPECT_FALSE(r.u8(b));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);

  ByteReader r2(w.data());
  // 0x80000000 times 4 is 2^33, which is 0 in 32 bits, so a product of that width would wrongly
  // fit. The next count needs 12 of the 14 bytes written.
  EXPECT_FALSE(r2.canHold(0x80000000u, 4));  // a stored count that cannot be there
  EXPECT_TRUE(r2.canHold(3, 4));
  // The data still has room for an i32 at the start, so the read after this skip can fail only
  // because the failure is remembered.
  EXPECT_FALSE(r2.skip(100));
  EXPECT_FALSE(r2.i32(i));  // a failed reader stays failed
}
