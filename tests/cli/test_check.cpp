// `topolumina --check FILE` run as a script would, in an empty environment: a sound diagram or
// mesh group gives status 0 and "ok", a damaged, missing or foreign file status 1 and the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <string>

namespace {

struct CheckRun {
  int status = -1;
  std::string output;
};

CheckRun check(const std::string& file) {
  const std::string command = "env -i PATH=/usr/bin:/bin '" + std::string(TOPO_BINARY_DIR) + "/topolumina' --check '" + file + "' 2>&1";
  CheckRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int s = pclose(p);
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return r;
}

TEST(CheckCommand, ReportsSoundAndBrokenFilesWithTheirStatus) {
  const std::string seeds = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/";
  const std::string junk = std::string(TOPO_BINARY_DIR) + "/tests/cli/junk.t2d";
  {
    std::ofstream f(junk, std::ios::binary);
    f << "not a diagram at all";
  }
  // A diagram cut short: the first 200 bytes of a sound one.
  const std::string cut = std::string(TOPO_BINARY_DIR) + "/tests/cli/cut.t2d";
  {
    std::ifstream in(seeds + "v230.t2d", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 200u);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 200);
  }
  struct Case { std::string file; int status; const char* says; };
  const Case cases[] = {
      {seeds + "v230.t2d", 0, "ok (3 elements, 2 connectors)"},
      {std::string(TOPO_DATA_DIR) + "/meshes/racks.t2m", 0, "ok (mesh group)"},
      {junk, 1, "FILE VERSION MISMATCH"},
      {cut, 1, ""},
      {"/nonexistent/x.t2d", 1, "the file does not exist"},
      {seeds + "../README.txt", 1, "only diagrams (.t2d) and mesh groups (.t2m)"},
  };
  for (const Case& c : cases) {
    const CheckRun r = check(c.file);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.output;
    EXPECT_EQ(r.output.rfind(c.file + ": ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;  // one line
  }
}

}  // namespace
