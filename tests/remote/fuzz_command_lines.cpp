// CUSTOM command lines and launcher lines are typed by users and read from diagram files: any
// bytes must expand or fail cleanly, keep the parameter limit, and a launcher line never hands
// on a control character. Nothing is started.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/data_definition.h"
#include "model/element.h"
#include "remote/remote_command.h"

using namespace topo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Element* e = [] {
    auto* made = new Element();
    made->used = 1;
    std::strcpy(made->name, "r1");
    addIPv4Field(made->dataValues, "a", "10.0.0.1/24");
    addTextField(made->dataValues, "b", "-x y", false, "1");
    addIntegerField(made->dataValues, "c", "-5", "-10", "10");
    return made;
  }();
  const std::string line(reinterpret_cast<const char*>(data), size);
  RemoteCommand out;
  if (expandCustomCommand(*e, line, out)) {
    if (out.parameters.size() > 2046 || out.arguments.empty() || out.arguments[0] != out.file) abort();
  }
  RemoteCommand launched;
  if (buildLauncherCommand(line, "/c", launched)) {
    if (launched.arguments.empty()) abort();
    for (const std::string& a : launched.arguments)
      for (unsigned char c : a)
        if (c < 0x20) abort();
  }
  return 0;
}
