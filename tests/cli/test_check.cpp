// `topolumina --check FILE` run as a script would, in an empty environment: a sound diagram, XML
// diagram or mesh group gives status 0 and "ok" on standard output; a damaged, missing or foreign
// file status 1 and the reason, one line on standard error.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli_run.h"

using namespace topo::testing;

namespace {

// Serves both as HOME for each run and as the place for the files made here. An ofstream creates a
// file but not its folder, so this folder must exist before the tests start.
const std::string kScratch = std::string(TOPO_BINARY_DIR) + "/tests/cli";

// Every case is one run of the program, judged by exit status, by which stream carries the
// message, and by the message's opening words, content and line count.
TEST(CheckCommand, ReportsSoundAndBrokenFilesWithTheirStatus) {
  // Both folder strings end in a slash because the cases append file names directly. The README
  // case climbs from the seeds back to the data folder to reach a file of a foreign type.
  const std::string seeds = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/";
  const std::string xml = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/";
  const std::string junk = kScratch + "/junk.t2d";
  {
    // The block closes the stream, so the bytes are on disk before the program reads them.
    std::ofstream f(junk, std::ios::binary);
    f << "not a diagram at all";
  }
  // A diagram cut short: the first 200 bytes of a sound one.
  const std::string cut = kScratch + "/cut.t2d";
  {
    const std::string bytes = wholeFile(seeds + "v230.t2d");
    // With 200 bytes or fewer, substr would copy the whole seed and the "cut" file would be sound.
    // An unreadable seed comes back as an empty string and stops here too.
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
      {seeds + "../README.txt", 1, "only diagrams (.t2d), XML diagrams (.xml) and mesh groups (.t2m)"},
      // XML diagrams: read as "Open XML Diagram..." reads them, the import's stage on failure.
      {xml + "import_full.xml", 0, "ok (4 elements, 4 connectors)"},
      {xml + "import_error_parse.xml", 1, "Error in file. Line: 3"},
      {xml + "import_error_meshgroups.xml", 1, "Error loading meshgroups"},
      {xml + "import_error_element.xml", 1, "Error processing element 1"},
      {xml + "import_error_field.xml", 1, "Error processing field 1 in elem. 0"},
      {xml + "import_error_l3int.xml", 1, "Error processing l3int of conn. 0"},
      {xml + "import_error_bindings.xml", 1, "Error loading bindings"},
  };
  for (const Case& c : cases) {
    const CliRun r = runProgram({"--check", c.file}, kScratch);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.out << r.err;
    const std::string& said = c.status == 0 ? r.out : r.err;
    // rfind with position 0 can match only at the start, so this is a "begins with" test: the
    // message must open with the path exactly as it was passed.
    EXPECT_EQ(said.rfind(c.file + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // Both streams are counted together, so a second message on the other stream would give 2 and
    // fail. An unterminated line counts as 0.
    EXPECT_EQ(lineCount(r.out + r.err), 1) << r.out << r.err;  // one line
  }
}

// Status 2 keeps a wrong call apart from a bad file, which gives 1. The file named is a sound one,
// so the refusal can only come from the options or the data folder.
TEST(CheckCommand, BadUsageAndAMissingInstallationFolderGiveStatusTwo) {
  const std::string sound = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/v230.t2d";
  struct Case { std::vector<std::string> args; const char* says; };
  const Case cases[] = {
      {{"--check"}, "--check needs a file"},
      {{"--check", sound, "--size", "10x10"}, "--size goes with --export-png"},
      {{"--check", sound, "--export-png", "x.png"}, "only one of"},
      {{"--check", sound, "--bogus"}, "unknown option --bogus"},
      {{"--data-dir", "/nonexistent", "--check", sound}, "installation folder"},
      {{"--data-dir", "/nonexistent", "--export-png", kScratch + "/x.png", sound}, "installation folder"},
      {{"--data-dir", "/nonexistent", "--export-webgl", kScratch + "/x.webgl", sound}, "installation folder"},
      {{"--data-dir", "/nonexistent", "--discover", "127.0.0.1", "--community", "public", "--out", kScratch + "/x.t2d"},
       "installation folder"},
  };
  for (const Case& c : cases) {
    const CliRun r = runProgram(c.args, kScratch);
    EXPECT_EQ(r.status, 2) << c.says << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CheckCommand, HelpListsEveryForm) {
  const CliRun r = runProgram({"--help"}, kScratch);
  EXPECT_EQ(r.status, 0);
  // EXPECT lets the loop go on after a miss, so one run names each form absent from the help. An
  // option added to the program is checked only once it is listed here.
  for (const char* form : {"--check FILE", "--export-webgl DIR FILE", "--export-png OUT.png FILE [--size WxH]",
                           "--discover SEED --community C", "--mode arp|ping", "--max-depth N", "--out FILE.t2d",
                           "--data-dir DIR", "--autosave-seconds N", "--control", "--version"})
    EXPECT_NE(r.out.find(form), std::string::npos) << form;
}

}  // namespace
