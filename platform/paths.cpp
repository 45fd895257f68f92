/*
 * Finds the program's folders from the running executable, the environment and the password
 * database, and creates the per-user one on request. The per-user paths build on each other:
 * profileFolder gives the home, userFolder goes below it unless XDG_CONFIG_HOME names another
 * place, and settingsFilePath and ensureUserFolder start from userFolder. Nothing is cached, so
 * each call looks again.
 */
#include "platform/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace topo::platform {

std::string executableFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminating NUL; the byte held back leaves room for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  std::string p(buf);
  auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string currentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string absolutePath(const std::string& path, const std::string& base) {
  if (path.empty() || path[0] == '/' || base.empty()) return path;
  return base.back() == '/' ? base + path : base + "/" + path;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool readInstallPath(const std::string& dataDirOverride, std::string& out) {
  std::string candidates[3];
  int count = 0;
  if (!dataDirOverride.empty()) {
    // A given folder is the sole candidate: when it is missing, the default places are not tried.
    candidates[count++] = dataDirOverride;
  } else {
    std::string exe = executableFolder();
    if (!exe.empty()) {
      candidates[count++] = exe + "/data";
      candidates[count++] = exe + "/../share/topolumina";
    }
  }
  for (int i = 0; i < count; ++i) {
    std::string p = withoutTrailingSlash(candidates[i]);
    if (!isDirectory(p)) continue;
    char real[PATH_MAX];
    // Resolves links and the ".." of the installed layout; the length limit below applies to the
    // resolved path.
    if (realpath(p.c_str(), real)) p = real;
    if (p.size() > 511) return false;
    out = p;
    return true;
  }
  return false;
}

std::string profileFolder() {
  const char* home = getenv("HOME");
  if (home && *home) return withoutTrailingSlash(home);
  if (struct passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir) return withoutTrailingSlash(pw->pw_dir);
  }
  return "/tmp";
}

std::string userFolder() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG specification asks.
  if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/topolumina";
  return profileFolder() + "/.config/topolumina";
}

static bool makeFolders(const std::string& path) {
  if (path.empty() || isDirectory(path)) return true;
  auto slash = path.rfind('/');
  // Parents come first: for /home/a/.config/topolumina with just /home/a present, the recursion
  // makes .config, then this call makes topolumina.
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return false;
  // EEXIST counts as success, so a folder another process made since the check is no failure.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ensureUserFolder() { return makeFolders(userFolder()); }

std::string settingsFilePath() { return userFolder() + "/user.conf"; }

std::string startFolder() {
  std::string docs = profileFolder() + "/Documents";
  return isDirectory(docs) ? docs : profileFolder();
}

}  // namespace topo::platform
