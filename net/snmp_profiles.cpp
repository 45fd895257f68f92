/*
 * Keeps SNMPv3 profiles in a tab-separated text file and in one list shared by the whole process.
 * snmpReadProfiles and snmpWriteProfiles work on a given path and touch no shared state. The
 * look-ups take gLock and fill the list through loadLocked on first use, while snmpSetProfiles
 * replaces it without reading or writing the file. Reading checks only the form of a line; the
 * rules for names and passphrases are in snmpProfileProblem, which the caller has to ask.
 */
#include "net/snmp_profiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/paths.h"

namespace topo {

namespace {

// The leading '#' makes snmpReadProfiles skip this line.
constexpr const char* kHeader = "# Topolumina SNMPv3 profiles: name, user, auth, auth passphrase, priv, priv passphrase";

struct AuthName {
  SnmpAuth auth;
  const char* name;
};
// Used in both directions, so a name changed here no longer matches the files already written with
// it.
constexpr AuthName kAuthNames[] = {{SnmpAuth::None, "none"},     {SnmpAuth::Sha1, "SHA-1"},
                                   {SnmpAuth::Sha224, "SHA-224"}, {SnmpAuth::Sha256, "SHA-256"},
                                   {SnmpAuth::Sha384, "SHA-384"}, {SnmpAuth::Sha512, "SHA-512"}};

// Fields are separated by tabs; a backslash, tab, newline or carriage return inside a field is
// written as \\, \t, \n, \r.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool splitLine(const std::string& line, std::vector<std::string>& fields) {
  // Starting with one empty field keeps fields.back() valid and lets empty fields count: a line
  // ending in a tab has an empty last field, as a profile without privacy passphrase needs.
  fields.assign(1, std::string());
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      // Steps to the escaped character; a backslash that ends the line makes the line bad.
      if (++i >= line.size()) return false;
      switch (line[i]) {
        case '\\': fields.back() += '\\'; break;
        case 't': fields.back() += '\t'; break;
        case 'n': fields.back() += '\n'; break;
        case 'r': fields.back() += '\r'; break;
        default: return false;
      }
    } else {
      fields.back() += c;
    }
  }
  return true;
}

// Guards gLoaded and gProfiles.
std::mutex gLock;
bool gLoaded = false;
std::vector<SnmpProfile> gProfiles;

// The caller must hold gLock. The flag is set before reading, so a bad file is reported once and
// not read again at each look-up; snmpReloadProfiles allows another try. Reading into a local list
// keeps the profiles before a bad line out of gProfiles.
void loadLocked() {
  if (gLoaded) return;
  gLoaded = true;
  std::string error;
  std::vector<SnmpProfile> read;
  if (snmpReadProfiles(snmpProfilesPath(), read, error)) {
    gProfiles = std::move(read);
  } else {
    // The names of the file and the line, never its content.
    fprintf(stderr, "topolumina: %s\n", error.c_str());
  }
}

}  // namespace

const char* snmpAuthName(SnmpAuth auth) {
  for (const AuthName& a : kAuthNames)
    if (a.auth == auth) return a.name;
  return "none";
}

const char* snmpPrivName(SnmpPriv priv) { return priv == SnmpPriv::Aes128 ? "AES-128" : "none"; }

// The match is exact, including case, and `auth` keeps its value when nothing matches.
bool snmpAuthFromName(const std::string& text, SnmpAuth& auth) {
  for (const AuthName& a : kAuthNames) {
    if (text == a.name) {
      auth = a.auth;
      return true;
    }
  }
  return false;
}

bool snmpPrivFromName(const std::string& text, SnmpPriv& priv) {
  if (text == "none") {
    priv = SnmpPriv::None;
  } else if (text == "AES-128") {
    priv = SnmpPriv::Aes128;
  } else {
    return false;
  }
  return true;
}

// Returns the first problem found, so the order of the checks decides which message the user sees.
// Lengths are counted in bytes.
std::string snmpProfileProblem(const SnmpProfile& p) {
  if (p.name.empty()) return "A profile needs a name.";
  if (p.name.size() > 32) return "Profile names have at most 32 characters.";
  for (char c : p.name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return "Profile names use letters, digits, '-', '_' and '.' only.";
  }
  if (p.user.empty()) return "A profile needs a user name.";
  if (p.user.size() > 32) return "User names have at most 32 characters.";
  if (p.auth == SnmpAuth::None && p.priv != SnmpPriv::None)
    return "Privacy needs authentication.";
  if (p.auth != SnmpAuth::None && p.authPassphrase.size() < kUsmShortestPassphrase)
    return "Passphrases have at least 8 characters.";
  if (p.priv != SnmpPriv::None && p.privPassphrase.size() < kUsmShortestPassphrase)
    return "Passphrases have at least 8 characters.";
  // The upper limit holds even for a passphrase that is not in use, unlike the lower one: without
  // authentication, 3 bytes pass but 300 do not.
  if (p.authPassphrase.size() > 255 || p.privPassphrase.size() > 255)
    return "Passphrases have at most 255 characters.";
  return std::string();
}

// "@core" gives "core". A lone "@" gives the same empty text as a plain community, so a caller
// that must tell them apart tests the first character itself.
std::string snmpProfileNameOf(const char* community) {
  if (!community || community[0] != '@') return std::string();
  return std::string(community + 1);
}

std::string snmpProfilesPath() { return platform::userFolder() + "/snmp_profiles"; }

bool snmpReadProfiles(const std::string& path, std::vector<SnmpProfile>& out, std::string& error) {
  out.clear();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // Only a missing file counts as an empty list; other stat failures are errors.
    if (errno == ENOENT) return true;
    error = "Can't read " + path + ".";
    return false;
  }
  // Credentials others can read are made private before anything is taken from them.
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0600) != 0) {
    error = "Can't make " + path + " private (mode 0600).";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Can't read " + path + ".";
    return false;
  }
  std::string line;
  std::vector<std::string> fields;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Accepts lines ending in CR LF. A carriage return belonging to a field is written as an
    // escape, so none is lost here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    SnmpProfile p;
    // The size is tested before fields[2] and fields[4] are used. On a bad line `out` still holds
    // the profiles read before it.
    if (!splitLine(line, fields) || fields.size() != 6 || !snmpAuthFromName(fields[2], p.auth) ||
        !snmpPrivFromName(fields[4], p.priv)) {
      error = path + " line " + std::to_string(number) + " is not a profile.";
      return false;
    }
    p.name = fields[0];
    p.user = fields[1];
    p.authPassphrase = fields[3];
    p.privPassphrase = fields[5];
    out.push_back(std::move(p));
  }
  return true;
}

bool snmpWriteProfiles(const std::string& path, const std::vector<SnmpProfile>& profiles,
                       std::string& error) {
  std::ostringstream text;
  text << kHeader << "\n";
  for (const SnmpProfile& p : profiles) {
    text << escape(p.name) << '\t' << escape(p.user) << '\t' << snmpAuthName(p.auth) << '\t'
         << escape(p.authPassphrase) << '\t' << snmpPrivName(p.priv) << '\t'
         << escape(p.privPassphrase) << '\n';
  }
  const std::string bytes = text.str();
  // In the same folder as the target, so that rename() stays within one file system and replaces
  // the old file in one step.
  const std::string temporary = path + ".new";
  // Removes what an interrupted save left behind; otherwise O_EXCL would make open() fail.
  unlink(temporary.c_str());
  // Created 0600 from the start: the passphrases are never readable by others, not even briefly.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "Can't write " + path + ".";
    return false;
  }
  size_t done = 0;
  // The umask can take bits away from the mode given to open(); this sets exactly 0600.
  bool ok = fchmod(fd, 0600) == 0;
  // write() may take only part of the bytes: if 100 of 250 are written, the next call starts at
  // offset 100.
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  // close() stands first so that it runs even when an earlier step failed.
  ok = (close(fd) == 0) && ok;
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    error = "Can't write " + path + ".";
    return false;
  }
  return true;
}

bool snmpFindProfile(const std::string& name, SnmpProfile& out) {
  std::lock_guard<std::mutex> g(gLock);
  loadLocked();
  for (const SnmpProfile& p : gProfiles) {
    if (p.name == name) {
      // Copied while the lock is held, so the caller's profile is unaffected by later changes to
      // the list.
      out = p;
      return true;
    }
  }
  return false;
}

void snmpSetProfiles(const std::vector<SnmpProfile>& profiles) {
  std::lock_guard<std::mutex> g(gLock);
  gProfiles = profiles;
  // Marks the list as loaded so that the next look-up does not replace it with the file's content.
  gLoaded = true;
}

std::vector<SnmpProfile> snmpProfiles() {
  std::lock_guard<std::mutex> g(gLock);
  loadLocked();
  return gProfiles;
}

// Reads nothing itself and also drops a list given by snmpSetProfiles.
void snmpReloadProfiles() {
  std::lock_guard<std::mutex> g(gLock);
  gLoaded = false;
  gProfiles.clear();
}

}  // namespace topo
