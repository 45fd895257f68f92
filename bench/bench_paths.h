#pragma once
// Where a benchmark finds the program and its data: beside its own executable, laid out as in the
// build tree (bench/ next to the program and data/) or an installation (bin/ next to
// share/topolumina), so a moved or copied build still measures itself. TOPOLUMINA_PROGRAM and
// TOPOLUMINA_DATA point a benchmark elsewhere.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace bench {

// The folder of the running executable ("" when the system does not say).
inline std::string ownFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

namespace detail {
inline std::string firstFound(const char* variable, std::initializer_list<const char*> relative,
                              bool wantFolder) {
  if (const char* given = std::getenv(variable))
    if (*given) return given;
  const std::string own = ownFolder();
  for (const char* r : relative) {
    const std::string candidate = own + "/" + r;
    struct stat st {};
    if (stat(candidate.c_str(), &st) != 0) continue;
    if (wantFolder ? S_ISDIR(st.st_mode) : (S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0))
      return candidate;
  }
  std::fprintf(stderr, "%s not set and nothing found beside %s\n", variable, own.c_str());
  return "";
}
}  // namespace detail

// The program: $TOPOLUMINA_PROGRAM, else ../topolumina, ../app/topolumina or topolumina beside
// the benchmark. "" (with a line on standard error) when none is there.
inline std::string programFile() {
  return detail::firstFound("TOPOLUMINA_PROGRAM", {"../topolumina", "../app/topolumina", "topolumina"}, false);
}

// The data folder (fonts, bitmaps, meshes): $TOPOLUMINA_DATA, else ../data or
// ../share/topolumina beside the benchmark. "" (with a line on standard error) when none is there.
inline std::string dataFolder() {
  return detail::firstFound("TOPOLUMINA_DATA", {"../data", "../share/topolumina"}, true);
}

}  // namespace bench
