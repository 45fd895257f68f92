// SNMPv3 profiles on disk: written 0600 through a temporary file, read back with every
// character a passphrase may hold, a file others could read made private before it is read, bad
// lines refused with the line's number and never its content; the rules a profile must meet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "net/snmp_profiles.h"
#include "net/snmp_request.h"
#include "net/snmp_client.h"

namespace topo {
namespace {

// Checks SNMPv3 profiles in two ways: through files in a fresh temporary directory for each test,
// and through the rules a single profile must meet. The fixture creates the directory before a
// test and removes it afterwards, but not the profile file, so a test can start from the
// missing-file case. Tests write with snmpWriteProfiles or put raw lines at path_, read back with
// snmpReadProfiles and look at the permission bits with mode. The rules test needs no file; it
// changes one field of a sound profile at a time and ends with a request through a broken one.
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/topo-profiles-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/snmp_profiles";
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    // A failed removal is ignored and does not fail the test.
    if (std::system(command.c_str()) != 0) {
    }
  }
  // Keeps only the nine permission bits, so the result compares directly with 0600. A missing file
  // gives -1, which matches no mode.
  int mode() const {
    struct stat st {};
    return stat(path_.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  std::string dir_, path_;
};

// The privacy passphrase holds a backslash and a tab, the escape character and the field separator
// of the file, so each sample exercises escaping.
SnmpProfile sample(const std::string& name, const std::string& pass) {
  SnmpProfile p;
  p.name = name;
  p.user = "ops user";
  p.auth = SnmpAuth::Sha256;
  p.authPassphrase = pass;
  p.priv = SnmpPriv::Aes128;
  p.privPassphrase = "priv\\pass\tword";
  return p;
}

TEST_F(ProfileFile, WrittenPrivateAndReadBackExactly) {
  const std::vector<SnmpProfile> written = {
      sample("core", "tab\there, newline\nthere, cr\r, backslash\\ and # hash"),
      sample("edge", "plain-passphrase")};
  std::string error;
  ASSERT_TRUE(snmpWriteProfiles(path_, written, error)) << error;
  EXPECT_EQ(mode(), 0600);
  std::vector<SnmpProfile> read;
  ASSERT_TRUE(snmpReadProfiles(path_, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i].name, written[i].name);
    EXPECT_EQ(read[i].user, written[i].user);
    EXPECT_EQ(read[i].auth, written[i].auth);
    EXPECT_EQ(read[i].authPassphrase, written[i].authPassphrase);
    EXPECT_EQ(read[i].priv, written[i].priv);
    EXPECT_EQ(read[i].privPassphrase, written[i].privPassphrase);
  }
  // Saving again replaces the file and leaves no temporary one beside it.
  ASSERT_TRUE(snmpWriteProfiles(path_, {written[1]}, error)) << error;
  // The vector still holds two profiles from the first read, so a size of 1 also shows that
  // reading replaces its content.
  ASSERT_TRUE(snmpReadProfiles(path_, read, error));
  EXPECT_EQ(read.size(), 1u);
  std::ifstream temporary(path_ + ".new");
  EXPECT_FALSE(temporary.good());
  EXPECT_EQ(mode(), 0600);
}

TEST_F(ProfileFile, MissingLooseAndBadFiles) {
  std::vector<SnmpProfile> read;
  std::string error;
  EXPECT_TRUE(snmpReadProfiles(path_, read, error)) << "no file: no profiles";
  EXPECT_TRUE(read.empty());

  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before chmod and the read.
  std::ofstream(path_) << "# comment\nname\tuser\tSHA-1\tsecret-pass\tnone\t\n";
  // The mode is set explicitly because the one the stream creates depends on the umask.
  chmod(path_.c_str(), 0644);
  ASSERT_TRUE(snmpReadProfiles(path_, read, error)) << error;
  EXPECT_EQ(mode(), 0600) << "made private before it was read";
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].auth, SnmpAuth::Sha1);

  const char* bad[] = {
      "name\tuser\tMD4\tsecret-pass\tnone\t\n",      // unknown hash
      "name\tuser\tSHA-1\tsecret-pass\tDES\tx\n",    // DES is not offered
      "name\tuser\tSHA-1\tsecret-pass\n",            // too few fields
      "name\tuser\tSHA-1\tsecret\\qpass\tnone\t\n",  // unknown escape
      "name\tuser\tSHA-1\tsecret-pass\tnone\t\\",    // escape at the end
  };
  for (const char* line : bad) {
    // Each bad line comes second, so the expected number 2 shows that comment lines are counted
    // too.
    std::ofstream(path_) << "# first\n" << line;
    error.clear();
    EXPECT_FALSE(snmpReadProfiles(path_, read, error)) << line;
    EXPECT_EQ(error, path_ + " line 2 is not a profile.") << line;
    // All five bad lines contain "secret" in the passphrase field, so finding it in the message
    // would mean file content had leaked into the error.
    EXPECT_EQ(error.find("secret"), std::string::npos);
  }
}

TEST(SnmpProfileRules, ProblemsAndNames) {
  struct Case {
    const char* what;
    SnmpProfile profile;
    const char* problem;
  };
  // The passphrase has exactly 8 characters, the least allowed, and the name uses all three
  // permitted punctuation marks, so the sound case tests both limits.
  SnmpProfile good = sample("core-1.a_b", "12345678");
  // Works on a copy, so each case differs from the sound profile only by its own change.
  auto with = [&](auto change) {
    SnmpProfile p = good;
    change(p);
    return p;
  };
  const Case cases[] = {
      {"sound", good, ""},
      {"no name", with([](SnmpProfile& p) { p.name.clear(); }), "A profile needs a name."},
      {"space in name", with([](SnmpProfile& p) { p.name = "a b"; }),
       "Profile names use letters, digits, '-', '_' and '.' only."},
      {"no user", with([](SnmpProfile& p) { p.user.clear(); }), "A profile needs a user name."},
      {"short auth", with([](SnmpProfile& p) { p.authPassphrase = "1234567"; }),
       "Passphrases have at least 8 characters."},
      {"short priv", with([](SnmpProfile& p) { p.privPassphrase = "short"; }),
       "Passphrases have at least 8 characters."},
      {"priv without auth", with([](SnmpProfile& p) { p.auth = SnmpAuth::None; }),
       "Privacy needs authentication."},
      {"noAuthNoPriv", with([](SnmpProfile& p) {
         // Empty passphrases are accepted here because neither authentication nor privacy is in
         // use.
         p.auth = SnmpAuth::None;
         p.priv = SnmpPriv::None;
         p.authPassphrase.clear();
         p.privPassphrase.clear();
       }),
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(snmpProfileProblem(c.profile), c.problem) << c.what;

  EXPECT_EQ(snmpProfileNameOf("@core"), "core");
  EXPECT_EQ(snmpProfileNameOf("public"), "");
  EXPECT_EQ(snmpProfileNameOf(nullptr), "");
  EXPECT_EQ(securityLevel(good), SnmpSecurityLevel::AuthPriv);

  // A request through a profile that breaks the rules is not sent, and says why.
  snmpSetProfiles({with([](SnmpProfile& p) { p.authPassphrase = "short"; })});
  SnmpVarBind v(".1.3.6.1.2.1.1.5.0");
  EXPECT_FALSE(snmpGet("@core-1.a_b", 0x0100007F, 9, v, 100));
  EXPECT_STREQ(snmpLastProblem(),
               "SNMPv3 profile \"core-1.a_b\": Passphrases have at least 8 characters.");
}

}  // namespace
}  // namespace topo
