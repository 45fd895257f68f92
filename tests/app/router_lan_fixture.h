// What the program tests of live traffic share: a diagram of a router that reaches the test's
// snmpd on 127.0.0.1 and a network joined by a connector carrying the router's interface "lo",
// bursts of UDP over the loopback that make that interface's counters grow, and colour counts of
// the pictures the program saves.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/diagram_file.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "tests/editing/null_engine_app.h"
#include "tests/monitoring/monitoring_test_support.h"

namespace drive {

// Pixels of a saved picture near a colour (sum of the three channel differences below tolerance).
inline long countNear(const std::string& png, int r, int g, int b, int tolerance = 60) {
  long n = 0;
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(png.c_str());
  if (image) {
    const auto size = image->getDimension();
    for (irr::u32 y = 0; y < size.Height; ++y)
      for (irr::u32 x = 0; x < size.Width; ++x) {
        const irr::video::SColor p = image->getPixel(x, y);
        n += std::abs(int(p.getRed()) - r) + std::abs(int(p.getGreen()) - g) + std::abs(int(p.getBlue()) - b) <
             tolerance;
      }
    image->drop();
  }
  device->drop();
  return n;
}

// The router (element 0, "router", community of the test's snmpd) and a network (element 1)
// joined by connector 0, which carries the router's interface "lo". Empty when it could not be
// written.
inline std::string writeRouterLanDiagram(const std::string& path, uint16_t snmpPort) {
  topo::GraphicsContext g;
  topo::testing::startNullEngine(g);
  std::string written = path;
  {
    topo::MeshGroupLibrary library(&g);
    if (library.addGroupFromFile(std::string(TOPO_DATA_DIR) + "/meshes/ldevices.t2m") < 0) return "";
    topo::Diagram d;
    const int32_t router = topo::addElement(d, {-3, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 90, 160},
                                            topo::meshRefOf(0, 0), &library);
    const int32_t lan = topo::addElement(d, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, topo::Rgb{90, 160, 90},
                                         topo::meshRefOf(0, 0), &library);
    if (router < 0 || lan < 0 || !topo::setElementL3Kind(d, router, topo::L3KindDevice) ||
        !topo::setElementL3Kind(d, lan, topo::L3KindNetwork))
      return "";
    topo::setElementName(d, router, "router");
    topo::L3Device& dev = *topo::usedElement(d, router)->l3Device;
    dev.mgmtIPv4 = {127, 0, 0, 1};
    dev.community = topo::nettest::Snmpd::kCommunity;
    dev.snmpPort = snmpPort;
    const int32_t c = topo::addConnector(d, router, -1, lan, -1, topo::ShapeLine, topo::Rgb{40, 40, 40}, 0.1f, {}, {});
    if (c != 0) return "";
    topo::Connector& k = *d.connectorSlots[0];
    topo::L3Interface* iface = topo::createConnectorInterface(k.l3Interface, &k, &dev, topo::elementL3Network(d, lan));
    if (!iface) return "";
    iface->name = "lo";
    topo::DiagramFileContext ctx;
    ctx.meshes = &library;
    if (!topo::saveDiagram(d, path, ctx)) written.clear();
  }
  g.device->drop();
  return written;
}

// `bytes` of UDP payload to a port on the loopback where nothing listens.
inline void loopbackBurst(int bytes) {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(topo::montest::closedTcpPort());
  to.sin_addr.s_addr = topo::nettest::ipv4("127.0.0.1");
  char payload[1400] = {};
  for (int sent = 0; sent < bytes; sent += sizeof payload) {
    sendto(s, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent % 70000 == 0) usleep(500);
  }
  close(s);
}

}  // namespace drive
