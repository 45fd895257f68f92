/*
 * One worker fills images_ in order and publishes its progress through decoded_, and take waits
 * for that count under the same mutex.
 */
#include "app/picture_decoder.h"

namespace topo {

PictureDecoder::PictureDecoder(irr::video::IVideoDriver* driver, std::vector<std::string> paths)
    : driver_(driver), paths_(std::move(paths)), images_(paths_.size(), nullptr) {
  worker_ = std::thread([this] { run(); });
}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  worker_.join();
  // After the join no lock is needed. Pictures below taken_ belong to the caller; only the later
  // decoded ones are dropped here.
  for (size_t i = taken_; i < decoded_; ++i)
    if (images_[i]) images_[i]->drop();
}

irr::video::IImage* PictureDecoder::take(size_t i) {
  if (i >= paths_.size()) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // Picture 0 is ready once decoded_ is 1. An unreadable picture counts as well, with a null
  // image, so the wait still ends.
  ready_.wait(lock, [&] { return decoded_ > i; });
  taken_ = i + 1;
  return images_[i];
}

void PictureDecoder::run() {
  for (size_t i = 0; i < paths_.size(); ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    irr::video::IImage* image = driver_ ? driver_->createImageFromFile(paths_[i].c_str()) : nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      images_[i] = image;
      decoded_ = i + 1;
    }
    ready_.notify_one();
  }
}

}  // namespace topo
