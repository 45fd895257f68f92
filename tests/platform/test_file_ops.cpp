// The file calls a safe save is made of: the hook sees each call with its file and can make it
// fail as the system would, and a failed close still gives the descriptor back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_ops.h"

using namespace topo::platform;

namespace {

struct Hooked {
  std::vector<std::string> seen;
  FileCall failing = FileCall::Remove;
  int error = 0;
  Hooked() {
    setFileCallHook([this](FileCall call, const std::string& path, const std::string& other) {
      seen.push_back(std::string(fileCallName(call)) + " " + path + (other.empty() ? "" : " > " + other));
      return call == failing ? error : 0;
    });
  }
  ~Hooked() { setFileCallHook({}); }
};

std::string tempFolder() {
  char t[] = "/tmp/topo-fileops-XXXXXX";
  return mkdtemp(t);
}

}  // namespace

TEST(FileOps, EachCallIsSeenWithItsFilesAndRunsUnlessTheHookRefusesIt) {
  const std::string dir = tempFolder();
  const std::string pattern = dir + "/f-XXXXXX";
  std::string name = pattern;
  Hooked hook;
  const int fd = createTemporaryFile(name);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(writeFile(fd, "abc", 3, name), 3);
  EXPECT_EQ(flushFile(fd, name), 0);
  EXPECT_EQ(closeFile(fd, name), 0);
  EXPECT_EQ(renameFile(name, dir + "/g"), 0);
  EXPECT_EQ(flushFolder(dir), 0);
  EXPECT_EQ(hook.seen, (std::vector<std::string>{"create " + pattern, "write " + name, "flush " + name,
                                                 "close " + name, "rename " + name + " > " + dir + "/g",
                                                 "flush-folder " + dir}));

  // A refused call does not run and reports the hook's error.
  hook.failing = FileCall::Remove;
  hook.error = EACCES;
  errno = 0;
  EXPECT_EQ(removeFile(dir + "/g"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(access((dir + "/g").c_str(), F_OK), 0) << "the file is still there";
  hook.failing = FileCall::Rename;
  EXPECT_EQ(renameFile(dir + "/g", dir + "/h"), -1);
  EXPECT_EQ(access((dir + "/g").c_str(), F_OK), 0);

  // A refused close still closes: a failed save leaks no descriptor.
  hook.failing = FileCall::Close;
  hook.error = EIO;
  const int other = open((dir + "/g").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_EQ(closeFile(other, dir + "/g"), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(fcntl(other, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  hook.failing = FileCall::Remove;
  hook.error = 0;
  EXPECT_EQ(removeFile(dir + "/g"), 0);
  rmdir(dir.c_str());
}
