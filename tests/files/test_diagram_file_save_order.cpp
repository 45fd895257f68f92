// The order of the file-system calls of a save, which is what makes it safe: the backup is
// complete before the new content replaces the old, and the new content is flushed to the disk
// before it is renamed over the old name. The files a save leaves behind look the same whatever
// the order, so the calls are watched through the file-call hook, and each one is made to fail
// in turn, as a full disk or a lost device would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "platform/file_ops.h"
#include "tests/files/data/diagram_file_builder.h"

namespace topo {
namespace {

namespace fs = std::filesystem;
using platform::FileCall;
using V = irr::core::vector3df;

// One watched call: its name and the file names (without folders) it concerns, temporary names
// shown as "temp".
struct Call {
  std::string text;
  bool operator==(const Call& o) const { return text == o.text; }
};

std::string shortName(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return name.rfind(".topolumina-save-", 0) == 0 ? "temp" : name;
}

// Records every call of the save. With `failing` set, the first such call made while the
// `file`-th temporary file is the newest (1: the backup's copy, 2: the new content) fails with
// `error`.
class CallLog {
 public:
  CallLog() {
    platform::setFileCallHook([this](FileCall call, const std::string& path, const std::string& other) {
      std::string text = platform::fileCallName(call);
      text += " " + shortName(path);
      if (call == FileCall::Rename) text += " > " + shortName(other);
      calls.push_back({text});
      if (call == FileCall::CreateTemporary) ++creates_;
      if (failing && call == *failing && creates_ == file && !failed_) {
        failed_ = true;
        return error;
      }
      return 0;
    });
  }
  ~CallLog() { platform::setFileCallHook({}); }

  // The calls without the writes (how many writes a copy takes is the kernel's affair).
  std::vector<std::string> withoutWrites() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.text.rfind("write ", 0) != 0) out.push_back(c.text);
    return out;
  }
  // Index of the first call whose text starts with `prefix` at or after `from`; -1 none.
  int find(const std::string& prefix, int from = 0) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
      if (calls[static_cast<size_t>(i)].text.rfind(prefix, 0) == 0) return i;
    return -1;
  }

  std::vector<Call> calls;
  const FileCall* failing = nullptr;
  int file = 1;
  int error = EIO;

 private:
  int creates_ = 0;
  bool failed_ = false;
};

void fillDiagram(Diagram& d, int elements) {
  for (int i = 0; i < elements; ++i) addElement(d, V(static_cast<float>(i), 0, 0), V(), V(1, 1, 1), Rgb{}, 0, nullptr);
}

// A folder holding plan.t2d, saved earlier with one element: the old file a save must keep
// whole until the new one is on the disk.
struct SavedBefore {
  testing::TempFolder dir;
  std::string path = dir.file("plan.t2d");
  std::vector<uint8_t> bytes;
  SavedBefore() {
    Diagram d;
    fillDiagram(d, 1);
    EXPECT_TRUE(saveDiagram(d, path, DiagramFileContext{}));
    bytes = testing::fileBytes(path);
    fs::remove(path + ".bck");
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir.path)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(SaveOrder, BackupFirstThenEachFileIsFlushedBeforeItIsRenamedIntoPlace) {
  SavedBefore old;
  CallLog log;
  Diagram d;
  fillDiagram(d, 3);
  std::string error;
  ASSERT_TRUE(saveDiagram(d, old.path, DiagramFileContext{}, &error)) << error;

  const std::vector<std::string> expected = {
      // The backup: a complete copy of the old file under its own name...
      "create temp", "flush temp", "close temp", "rename temp > plan.t2d.bck", "flush-folder " + old.dir.path.filename().string(),
      // ...then the new content, on the disk before the old name points at it.
      "create temp", "flush temp", "close temp", "rename temp > plan.t2d", "flush-folder " + old.dir.path.filename().string()};
  EXPECT_EQ(log.withoutWrites(), expected);

  // Every write of each file comes between its creation and its flush.
  const int secondCreate = log.find("create", log.find("create") + 1);
  ASSERT_GE(secondCreate, 0);
  for (int start : {0, secondCreate}) {
    const int flush = log.find("flush temp", start);
    const int firstWrite = log.find("write temp", start);
    EXPECT_GT(firstWrite, start);
    EXPECT_LT(firstWrite, flush);
    const int writeAfterFlush = log.find("write", flush);
    EXPECT_TRUE(writeAfterFlush < 0 || writeAfterFlush > log.find("rename", flush)) << "written after its flush";
  }
  EXPECT_EQ(testing::fileBytes(old.path + ".bck"), old.bytes);
  EXPECT_EQ(old.names(), (std::vector<std::string>{"plan.t2d", "plan.t2d.bck"}));
}

TEST(SaveOrder, AFirstSaveMakesNoBackup) {
  testing::TempFolder dir;
  CallLog log;
  Diagram d;
  fillDiagram(d, 2);
  ASSERT_TRUE(saveDiagram(d, dir.file("new"), DiagramFileContext{}));
  EXPECT_EQ(log.withoutWrites(), (std::vector<std::string>{"create temp", "flush temp", "close temp",
                                                           "rename temp > new.t2d",
                                                           "flush-folder " + dir.path.filename().string()}));
}

// Whichever step fails, the old file stays whole under its name, nothing half-written is left
// beside it, the user is told, and the diagram keeps its old file name.
TEST(SaveOrder, AFailureAtAnyStepLeavesTheOldFileWhole) {
  struct Step {
    FileCall call;
    int file;  // 1 the backup's copy, 2 the new content
    const char* what;
  };
  const Step steps[] = {
      {FileCall::CreateTemporary, 1, "making the backup's file"},
      {FileCall::Write, 1, "copying the backup"},
      {FileCall::Flush, 1, "flushing the backup"},
      {FileCall::Close, 1, "closing the backup"},
      {FileCall::Rename, 1, "renaming the backup"},
      {FileCall::CreateTemporary, 2, "making the new file"},
      {FileCall::Write, 2, "writing the new file"},
      {FileCall::Flush, 2, "flushing the new file"},
      {FileCall::Close, 2, "closing the new file"},
      {FileCall::Rename, 2, "renaming the new file into place"},
  };
  for (const Step& step : steps) {
    SavedBefore old;
    Diagram d;
    fillDiagram(d, 3);
    d.fileName = "before";
    std::string error;
    {
      CallLog log;
      log.failing = &step.call;
      log.file = step.file;
      EXPECT_FALSE(saveDiagram(d, old.path, DiagramFileContext{}, &error)) << step.what;
    }
    EXPECT_EQ(testing::fileBytes(old.path), old.bytes) << step.what;
    EXPECT_NE(error.find("could not be saved"), std::string::npos) << step.what << ": " << error;
    EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << step.what << ": " << error;
    EXPECT_EQ(d.fileName, "before") << step.what;
    for (const std::string& name : old.names())
      EXPECT_TRUE(name == "plan.t2d" || name == "plan.t2d.bck") << step.what << " left " << name;
  }
}

TEST(SaveOrder, AFolderThatCannotBeFlushedDoesNotFailTheSave) {
  SavedBefore old;
  Diagram d;
  fillDiagram(d, 3);
  {
    CallLog log;
    const FileCall folder = FileCall::FlushFolder;
    log.failing = &folder;
    log.file = 2;
    ASSERT_TRUE(saveDiagram(d, old.path, DiagramFileContext{}));
  }
  Diagram back;
  ASSERT_TRUE(loadDiagram(back, old.path, DiagramFileContext{})) << back.loadStatus;
  EXPECT_EQ(back.elementSlotCount(), d.elementSlotCount());
}

}  // namespace
}  // namespace topo
