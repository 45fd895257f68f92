// The "ssh" client we install: the program's parameters (HOST -P PORT, -telnet, -6, USER@HOST)
// become OpenSSH or telnet in a terminal, the host after "--"; bad parameters start nothing.
// The terminal, ssh and telnet are doubles that record their argument vectors.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "remote_test_support.h"

using namespace topo::remotetest;

namespace {

const std::string kWrapper = std::string(TOPO_SOURCE_DIR) + "/packaging/ssh";

// Runs the wrapper to its end (it execs the terminal double, which records and ends).
int runWrapper(const std::vector<std::string>& args) {
  std::vector<std::string> all{kWrapper};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(kWrapper.c_str(), argv.data());
    ::_exit(126);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct WrapperCase {
  std::vector<std::string> parameters;
  std::vector<std::string> started;  // after "TERMINAL -e"
};

TEST(SshWrapper, ParametersBecomeAClientInATerminal) {
  Doubles doubles;
  const WrapperCase cases[] = {
      {{"10.0.0.1", "-P", "22"}, {"ssh", "-p", "22", "--", "10.0.0.1"}},
      {{"-6", "FC00:0:0:0:0:0:0:1", "-P", "2222"}, {"ssh", "-6", "-p", "2222", "--", "FC00:0:0:0:0:0:0:1"}},
      {{"-telnet", "sw1", "-P", "23"}, {"telnet", "--", "sw1", "23"}},
      {{"-telnet", "-6", "FC00:0:0:0:0:0:0:1", "-P", "2323"}, {"telnet", "-6", "--", "FC00:0:0:0:0:0:0:1", "2323"}},
      {{"admin@10.0.0.1"}, {"ssh", "--", "admin@10.0.0.1"}},
      {{"-telnet", "admin@sw1"}, {"telnet", "-l", "admin", "--", "sw1"}},
      {{"$(touch${IFS}X)", "-P", "22"}, {"ssh", "-p", "22", "--", "$(touch${IFS}X)"}},
  };
  for (const WrapperCase& c : cases) {
    clearFolder(doubles.records);
    EXPECT_EQ(runWrapper(c.parameters), 0) << c.parameters[0];
    const auto records = readRecords(doubles.records);
    ASSERT_EQ(records.size(), 1u) << c.parameters[0];
    EXPECT_EQ(records[0].program, "x-terminal-emulator");
    std::vector<std::string> expected{"-e"};
    expected.insert(expected.end(), c.started.begin(), c.started.end());
    EXPECT_EQ(records[0].arguments, expected) << c.parameters[0];
  }
}

TEST(SshWrapper, XtermWhenThereIsNoTerminalEmulatorAlternative) {
  Doubles doubles({"xterm"});
  EXPECT_EQ(runWrapper({"h", "-P", "22"}), 0);
  auto records = readRecords(doubles.records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "xterm");
  EXPECT_EQ(records[0].arguments, (std::vector<std::string>{"-e", "ssh", "-p", "22", "--", "h"}));
  doubles.remove("xterm");
  clearFolder(doubles.records);
  EXPECT_NE(runWrapper({"h", "-P", "22"}), 0);
  EXPECT_TRUE(readRecords(doubles.records).empty());
}

TEST(SshWrapper, BadParametersStartNothing) {
  Doubles doubles;
  const std::string x = doubles.root + "/X";
  const std::vector<std::string> refused[] = {
      {"-oProxyCommand=touch " + x, "-P", "22"},
      {"a; touch " + x, "-P", "22"},
      {"a\ntouch", "-P", "22"},
      {"h", "-P", "22x"},
      {"h", "-P", "0"},
      {"h", "-P", "65536"},
      {"h", "-P", "099999"},
      {"h", "-P"},
      {"-P", "22"},
      {},
      {"h1", "h2"},
      {"-oProxyCommand=x@h"},
  };
  for (const auto& parameters : refused) {
    EXPECT_NE(runWrapper(parameters), 0) << (parameters.empty() ? "(none)" : parameters[0]);
    EXPECT_TRUE(readRecords(doubles.records).empty()) << (parameters.empty() ? "(none)" : parameters[0]);
  }
  EXPECT_NE(::access(x.c_str(), F_OK), 0);
}

// The build puts the wrapper into the data folder, where the program finds its client.
TEST(SshWrapper, ShippedInTheDataFolder) {
  const std::string built = std::string(TOPO_DATA_DIR) + "/ssh";
  EXPECT_EQ(::access(built.c_str(), X_OK), 0) << built;
}

}  // namespace
