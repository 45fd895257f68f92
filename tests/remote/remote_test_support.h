#pragma once
// What the remote-access tests share: an element with data fields and a layer-3 device to take
// hosts from, and a folder of test doubles that record the argument vector they were started
// with, so that no real terminal, browser or client ever starts.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/data_definition.h"
#include "model/element.h"
#include "model/l3.h"
#include "model/remote_access.h"

namespace topo::remotetest {

inline std::string tempFolder(const char* tag) {
  std::string pattern = std::string("/tmp/topo_") + tag + "_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

inline void writeExecutable(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  ::chmod(path.c_str(), 0755);
}

// A program that writes its arguments, each ended by a NUL, to RECORD/<its name>.<pid>.
inline void writeDouble(const std::string& folder, const std::string& name) {
  writeExecutable(folder + "/" + name,
                  "#!/bin/sh\n"
                  "out=\"$TOPO_RECORD_DIR/${0##*/}.$$\"\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                  "/bin/mv \"$out.part\" \"$out\"\n");
}

struct Recorded {
  std::string program;              // the double's name
  std::vector<std::string> arguments;  // argv[1..]
};

// Every finished record in the folder.
inline std::vector<Recorded> readRecords(const std::string& folder) {
  std::vector<Recorded> out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)) continue;
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    Recorded r;
    r.program = name.substr(0, name.rfind('.'));
    size_t start = 0;
    while (start < bytes.size()) {
      const size_t end = bytes.find('\0', start);
      if (end == std::string::npos) break;
      r.arguments.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    out.push_back(std::move(r));
  }
  ::closedir(d);
  return out;
}

// Waits (at most 10 s) until `count` records are there; returns them.
inline std::vector<Recorded> waitRecords(const std::string& folder, size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<Recorded> r = readRecords(folder);
  while (r.size() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r = readRecords(folder);
  }
  return r;
}

inline void clearFolder(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(d))
    if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
  ::closedir(d);
  for (const std::string& n : names) ::unlink((folder + "/" + n).c_str());
}

// Doubles on PATH (only them), a client folder with its "ssh" double, and a folder of records.
// PATH and TOPO_RECORD_DIR are set for the whole test program, as the started programs inherit
// them.
struct Doubles {
  std::string root = tempFolder("remote");
  std::string bin = root + "/bin";
  std::string client = root + "/client";
  std::string records = root + "/records";
  std::string savedPath;

  explicit Doubles(const std::vector<std::string>& programs = {"x-terminal-emulator", "xterm", "xdg-open",
                                                               "xfreerdp", "ping"}) {
    ::mkdir(bin.c_str(), 0755);
    ::mkdir(client.c_str(), 0755);
    ::mkdir(records.c_str(), 0755);
    for (const std::string& p : programs) writeDouble(bin, p);
    writeDouble(client, "ssh");
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    ::setenv("PATH", bin.c_str(), 1);
    ::setenv("TOPO_RECORD_DIR", records.c_str(), 1);
  }
  ~Doubles() {
    ::setenv("PATH", savedPath.c_str(), 1);
    std::string command = "rm -rf '" + root + "'";
    if (root.size() > 10) (void)!std::system(command.c_str());
  }
  void remove(const std::string& program) { ::unlink((bin + "/" + program).c_str()); }
};

// An element "router1" with one field of each kind and a device with two interfaces:
//   1 "MGMT IPv4" 10.0.0.1   2 "Ping" 192.168.1.1   3 "MGMT IPv6" FC00::5
//   4 "Host" core.example     5 "Notes" (multi-line) 6 "Count" 7 (integer)
//   7 "Mode" (options)        8 "Offset" -5 (integer)
//   eth0: 10.1.2.3/24 and 2001:DB8::7/64;  v4only: 172.16.0.1/16
inline std::unique_ptr<Element> makeRouter(const char* name = "router1") {
  auto e = std::make_unique<Element>();
  e->used = 1;
  std::strncpy(e->name, name, sizeof e->name - 1);
  DataDefinitionList& d = e->dataValues;
  addIPv4Field(d, "MGMT IPv4", "10.0.0.1/24");
  addIPv4Field(d, "Ping", "192.168.1.1/24");
  addIPv6Field(d, "MGMT IPv6", "FC00::5");
  addTextField(d, "Host", "core.example", false, "1");
  addTextField(d, "Notes", "line", true, "3");
  addIntegerField(d, "Count", "7", "-10", "10");
  addOptionsField(d, "Mode", {"a", "b"}, 2);
  addIntegerField(d, "Offset", "-5", "-10", "10");
  e->l3Kind = L3KindDevice;
  e->l3Device = std::make_unique<L3Device>();
  e->l3Device->name = name;
  L3Device& dev = *e->l3Device;
  L3Interface* eth0 = dev.interfaces[static_cast<size_t>(addInterface(dev, "eth0", 1))];
  addIPv4(*eth0, IPv4Bytes{10, 1, 2, 3}, 24);
  addIPv6(*eth0, IPv6Bytes{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 64);
  L3Interface* v4 = dev.interfaces[static_cast<size_t>(addInterface(dev, "v4only", 2))];
  addIPv4(*v4, IPv4Bytes{172, 16, 0, 1}, 16);
  return e;
}

inline RemoteAccess definition(int protocol, int addressType, const std::string& value = "", int port = -1,
                               const std::string& path = "", int32_t dataField = -1) {
  RemoteAccess r;
  const bool iface = addressType == AddressInterfaceIPv4 || addressType == AddressInterfaceIPv6;
  makeRemoteAccess(r, "def", protocol, addressType, dataField, iface ? value : "", iface ? "" : value,
                   port < 0 ? defaultRemotePort(static_cast<uint8_t>(protocol)) : port, path);
  return r;
}

}  // namespace topo::remotetest
