#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Autosave: every few minutes the diagram is written to a recovery file in the user's data
// folder ($XDG_DATA_HOME/topolumina, else ~/.local/share/topolumina), but only when it differs
// from what is saved. The frame only turns the diagram into bytes; comparing them with the saved
// file and writing them (through the same flushed temporary file and rename as a save) happens
// on a worker thread, so the interface never waits for the disk. A clean exit removes the file;
// finding one at start-up means the last run ended without one.
namespace topo {

struct Diagram;
struct DiagramFileContext;

// The folder and the recovery file ("" when neither XDG_DATA_HOME nor HOME is set).
std::string recoveryFolder();
std::string recoveryFilePath();

// At start-up: a recovery file at `path` is renamed to "recovered.t2d" beside it (replacing an
// older one) and that path returned, so that the new run's autosave never writes over the work
// it holds. "" when there is none or it cannot be moved.
std::string keepRecoveryFromLastRun(const std::string& path);

class Autosaver {
 public:
  explicit Autosaver(std::string path = recoveryFilePath(), uint64_t intervalMs = 180000);
  ~Autosaver();  // waits for a running write
  Autosaver(const Autosaver&) = delete;
  Autosaver& operator=(const Autosaver&) = delete;

  // Called once per frame. When the interval has passed since the last snapshot and no write is
  // running, the diagram is turned into bytes here and handed to the worker. The first call only
  // starts the clock. True when a snapshot was taken.
  bool tick(Diagram& diagram, const DiagramFileContext& context, uint64_t nowMs);
  // Takes a snapshot now (the same path as tick), whatever the interval says.
  bool snapshotNow(Diagram& diagram, const DiagramFileContext& context);
  // Waits for a running write to end.
  void wait();
  // A clean exit: waits for the worker and removes the recovery file.
  void removeRecovery();

  // Figures: the time the last snapshot held the frame, and what the worker did last
  // ("written", "unchanged" when the diagram equals its saved file, or the reason a write failed).
  double lastBlockMs() const { return lastBlockMs_; }
  std::string lastResult() const;
  const std::string& path() const { return path_; }

 private:
  void work(std::vector<uint8_t> bytes, std::string savedFile);

  std::string path_;
  uint64_t intervalMs_;
  uint64_t lastSnapshot_ = 0;
  bool started_ = false;
  double lastBlockMs_ = 0;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  mutable std::mutex resultMutex_;
  std::string result_;
};

}  // namespace topo
