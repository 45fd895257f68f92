/*
 * Turns the diagram into bytes on the calling thread and leaves comparing and writing them to one
 * worker thread at a time. A tick that is due goes through snapshotNow, which starts work() with
 * its own copies, so the worker never touches the diagram. busy_ tells the caller whether a worker
 * is still running, and resultMutex_ guards the result text that both threads use.
 * keepRecoveryFromLastRun has to run before the first snapshot, which may replace or remove the
 * file at the same path.
 */
#include "autosave/autosave.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "files/diagram_file.h"
#include "files/diagram_file_io.h"
#include "model/diagram.h"
#include "platform/bytes.h"

namespace topo {

std::string recoveryFolder() {
  // A variable that is set but empty counts as unset.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::string(data) + "/topolumina";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/topolumina";
  return "";
}

std::string recoveryFilePath() {
  const std::string folder = recoveryFolder();
  return folder.empty() ? std::string() : folder + "/recovery.t2d";
}

namespace {

// Makes the folder and its missing parents (mode 0700: the drawings are the user's own).
bool makeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Stops at each slash and at the end, so "/a/b" tries "/a" and then "/a/b"; starting at 1 keeps
  // a leading slash from giving an empty part.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    struct stat st {};
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(part.c_str(), 0700) != 0) return false;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string keepRecoveryFromLastRun(const std::string& path) {
  if (path.empty() || !fileExists(path)) return "";
  const std::string kept = folderOf(path) + "/recovered.t2d";
  return std::rename(path.c_str(), kept.c_str()) == 0 ? kept : std::string();
}

Autosaver::Autosaver(std::string path, uint64_t intervalMs) : path_(std::move(path)), intervalMs_(intervalMs) {}

Autosaver::~Autosaver() { wait(); }

void Autosaver::wait() {
  if (worker_.joinable()) worker_.join();
}

std::string Autosaver::lastResult() const {
  std::lock_guard<std::mutex> lock(resultMutex_);
  return result_;
}

bool Autosaver::tick(Diagram& diagram, const DiagramFileContext& context, uint64_t nowMs) {
  if (!started_) {
    started_ = true;
    lastSnapshot_ = nowMs;
    return false;
  }
  // While a worker is busy lastSnapshot_ stays as it was, so an overdue snapshot is taken on the
  // first tick after it ends.
  if (nowMs - lastSnapshot_ < intervalMs_ || busy_.load()) return false;
  lastSnapshot_ = nowMs;
  return snapshotNow(diagram, context);
}

bool Autosaver::snapshotNow(Diagram& diagram, const DiagramFileContext& context) {
  if (path_.empty() || busy_.load()) return false;
  const auto start = std::chrono::steady_clock::now();
  ByteWriter out;
  // The file writer may set the floor-texture rule in the diagram, as a save does; nothing else
  // changes.
  const bool ok = writeDiagram(out, diagram, context);
  std::string saved = diagram.fileName;
  // Assigning to a std::thread that is still joinable would terminate the program.
  wait();  // the previous worker has ended (busy_ is false); reap its thread
  if (ok) {
    // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
    // had already finished and block all later snapshots.
    busy_.store(true);
    try {
      worker_ = std::thread(&Autosaver::work, this, std::move(out.data()), std::move(saved));
    } catch (const std::system_error&) {
      busy_.store(false);
    }
  }
  lastBlockMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

void Autosaver::work(std::vector<uint8_t> bytes, std::string savedFile) {
  std::string result;
  std::vector<uint8_t> onDisk;
  if (!savedFile.empty() && readWholeFile(savedFile, onDisk, nullptr) && onDisk == bytes) {
    // Nothing unsaved: a recovery file left from earlier edits would only offer stale work.
    std::remove(path_.c_str());
    result = "unchanged";
  } else if (!makeFolders(folderOf(path_))) {
    result = "The folder " + folderOf(path_) + " could not be made.";
  } else {
    std::string error;
    result = replaceFileContents(path_, bytes.data(), bytes.size(), &error) ? "written" : error;
  }
  {
    std::lock_guard<std::mutex> lock(resultMutex_);
    result_ = result;
  }
  // Comes last, so whoever sees false also finds the new result in place.
  busy_.store(false);
}

void Autosaver::removeRecovery() {
  // A worker still running could otherwise write the file again after its removal.
  wait();
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace topo
