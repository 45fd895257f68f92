// Reads damaged device and interface records under every file version. The first byte picks
// the version; an accepted record must write back (as the current version) and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/l3.h"
#include "platform/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace topo;
  if (size < 1) return 0;
  static const int versions[] = {201, 204, 205, 209, 211, 212, 213, 230};
  const int version = versions[data[0] % 8];
  ++data;
  --size;
  {
    L3Device device;
    addInterface(device, "eth0", 1);
    ByteReader in(data, size);
    if (readDevice(device, in, version)) {
      ByteWriter out;
      writeDevice(device, out);
      L3Device again;
      ByteReader back(out.data());
      if (!readDevice(again, back, 230) || back.remaining() != 0) abort();
    }
    if (!device.interfaces.empty()) abort();  // reading detaches them, success or not
  }
  {
    L3Network network;
    L3Interface iface;
    attachInterface(iface, &network);
    ByteReader in(data, size);
    if (readInterface(iface, in, version)) {
      ByteWriter out;
      writeInterface(iface, out);
      L3Interface again;
      ByteReader back(out.data());
      if (!readInterface(again, back, 230) || back.remaining() != 0) abort();
    }
    attachInterface(iface, nullptr);
  }
  return 0;
}
