// Autosave: the recovery file holds exactly the bytes a save would write, is written only when
// the diagram differs from its saved file, never before the interval, and goes on a clean exit.
#include "autosave/autosave.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <filesystem>

#include "files/diagram_file.h"
#include "files/diagram_file_io.h"
#include "model/diagram_elements.h"
#include "platform/bytes.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;
namespace fs = std::filesystem;

class AutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/topo-autosave-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    recovery = folder + "/data/topolumina/recovery.t2d";  // the folders do not exist yet
    ASSERT_EQ(addElement(d, V(0, 1, 0), V(), V(1, 1, 1), Rgb{1, 2, 3}, kCube, &meshes), 0);
    ASSERT_TRUE(setElementName(d, 0, "core"));
  }
  void TearDown() override { fs::remove_all(folder); }
  std::vector<uint8_t> bytesOf(Diagram& diagram) {
    ByteWriter out;
    EXPECT_TRUE(writeDiagram(out, diagram, context));
    return out.data();
  }
  std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(readWholeFile(path, out));
    return out;
  }
  TestCatalog meshes;
  Diagram d;
  DiagramFileContext context{};
  std::string folder, recovery;
};

TEST_F(AutosaveTest, RecoveryFolderFollowsXdgDataHomeThenHome) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string keep = oldData ? oldData : "";
  const char* oldHome = std::getenv("HOME");
  const std::string keepHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(recoveryFilePath(), "/x/data/topolumina/recovery.t2d");
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", "/home/op", 1);
  EXPECT_EQ(recoveryFolder(), "/home/op/.local/share/topolumina");
  if (oldData) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (oldHome) setenv("HOME", keepHome.c_str(), 1); else unsetenv("HOME");
}

TEST_F(AutosaveTest, WritesOnlyAfterTheIntervalAndOnlyWhatASaveWouldWrite) {
  Autosaver saver(recovery, 1000);
  EXPECT_FALSE(saver.tick(d, context, 5000));  // starts the clock
  EXPECT_FALSE(saver.tick(d, context, 5999));
  EXPECT_FALSE(fs::exists(recovery));
  ASSERT_TRUE(saver.tick(d, context, 6000));
  saver.wait();
  EXPECT_EQ(saver.lastResult(), "written");
  EXPECT_EQ(fileBytes(recovery), bytesOf(d));
  // A later edit is in the next snapshot; the file read back gives the same records.
  ASSERT_TRUE(setElementName(d, 0, "core-2"));
  EXPECT_FALSE(saver.tick(d, context, 6500));
  ASSERT_TRUE(saver.tick(d, context, 7000));
  saver.wait();
  Diagram back;
  ASSERT_TRUE(loadDiagram(back, recovery, context));
  EXPECT_EQ(elementName(back, 0), "core-2");
  EXPECT_EQ(bytesOf(back), bytesOf(d));
  saver.removeRecovery();
  EXPECT_FALSE(fs::exists(recovery));
}

// The frame goes on while the worker writes: the diagram is edited, the result is read and the
// clock ticks every few milliseconds. A tick during a write takes no snapshot, and the file ends
// holding the last snapshot taken, whatever the timing (also run under ThreadSanitizer).
TEST_F(AutosaveTest, EditsDuringAWriteNeverReachTheFileOutOfTurn) {
  for (int i = 1; i < 2000; ++i)
    ASSERT_GE(addElement(d, V(float(i % 50), 1, float(i / 50)), V(), V(1, 1, 1), Rgb{1, 2, 3}, kCube, &meshes), 0);
  Autosaver saver(recovery, 1);  // every tick is due: only a running write refuses one
  std::vector<uint8_t> lastTaken;
  int taken = 0, refusedWhileBusy = 0;
  saver.tick(d, context, 0);
  // Frames every millisecond until a few snapshots were written and a few ticks met a write, or
  // two seconds passed (ThreadSanitizer, which orders accesses by their locks and threads rather
  // than by their timing, makes the snapshots so slow that the writes end before the next tick).
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t now = 2; taken < 5 || (refusedWhileBusy < 5 && now < 2000);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    now = 2 + static_cast<uint64_t>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_TRUE(setElementName(d, 0, ("core-" + std::to_string(now)).c_str()));
    const std::string before = saver.lastResult();  // read while the worker may be writing it
    if (saver.tick(d, context, now)) {
      lastTaken = bytesOf(d);  // the diagram as the snapshot took it
      ++taken;
    } else {
      ++refusedWhileBusy;
    }
    EXPECT_TRUE(before.empty() || before == "written") << before;
  }
  saver.wait();
  EXPECT_GE(taken, 5);
  EXPECT_EQ(saver.lastResult(), "written");
  EXPECT_TRUE(fileBytes(recovery) == lastTaken) << "the file holds another snapshot than the last taken";
  // Every tick was due: those that took nothing came while a write ran.
  std::printf("%d snapshots, %d ticks during a write\n", taken, refusedWhileBusy);
}

TEST_F(AutosaveTest, NothingIsWrittenWhileTheDiagramEqualsItsSavedFile) {
  const std::string saved = folder + "/net.t2d";
  ASSERT_TRUE(saveDiagram(d, saved, context));
  Autosaver saver(recovery, 0);
  // A recovery file from earlier edits is taken away once the diagram is saved.
  ASSERT_TRUE(fs::create_directories(fs::path(recovery).parent_path()));
  { std::FILE* f = std::fopen(recovery.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
  ASSERT_TRUE(saver.snapshotNow(d, context));
  saver.wait();
  EXPECT_EQ(saver.lastResult(), "unchanged");
  EXPECT_FALSE(fs::exists(recovery));
  ASSERT_TRUE(setElementName(d, 0, "edited"));
  ASSERT_TRUE(saver.snapshotNow(d, context));
  saver.wait();
  EXPECT_EQ(saver.lastResult(), "written");
  EXPECT_TRUE(fs::exists(recovery));
}

TEST_F(AutosaveTest, AFolderThatCannotBeMadeIsReportedNotFatal) {
  const std::string blocker = folder + "/file";
  { std::FILE* f = std::fopen(blocker.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
  Autosaver saver(blocker + "/topolumina/recovery.t2d", 0);
  ASSERT_TRUE(saver.snapshotNow(d, context));
  saver.wait();
  EXPECT_NE(saver.lastResult().find("could not be made"), std::string::npos) << saver.lastResult();
}

}  // namespace
}  // namespace topo
