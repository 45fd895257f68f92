#pragma once
#include <irrlicht.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace topo {

// Decodes picture files on a worker thread, in order, while the caller goes on with the rest of
// start-up (the window, the grey frame, the fonts) and makes the driver textures of the pictures
// already decoded. Only the file reading and the decoding run on the worker (the engine's image
// loaders keep no state between calls); the driver and its texture list stay on the caller's
// thread. Pictures not taken are dropped.
class PictureDecoder {
 public:
  PictureDecoder(irr::video::IVideoDriver* driver, std::vector<std::string> paths);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  size_t size() const { return paths_.size(); }
  const std::string& path(size_t i) const { return paths_[i]; }
  // The decoded picture of paths[i] (null when it could not be read), owned by the caller.
  // Pictures are taken in order.
  irr::video::IImage* take(size_t i);

 private:
  void run();

  irr::video::IVideoDriver* driver_;
  std::vector<std::string> paths_;
  std::vector<irr::video::IImage*> images_;
  std::mutex mutex_;
  std::condition_variable ready_;
  size_t decoded_ = 0, taken_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace topo
