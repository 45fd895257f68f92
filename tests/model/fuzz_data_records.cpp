// Reads damaged data-field and remote-access lists; whatever is accepted must write back and
// read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/data_definition.h"
#include "model/remote_access.h"
#include "platform/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace topo;
  {
    ByteReader in(data, size);
    DataDefinitionList list;
    if (readDataDefinitions(list, in)) {
      // Run for its own sake: the height has to be computable for any list the reader accepts.
      windowHeight(list);
      ByteWriter out;
      writeDataDefinitions(list, out);
      DataDefinitionList again;
      ByteReader back(out.data());
      if (!readDataDefinitions(again, back) || back.remaining() != 0) abort();
      ByteWriter out2;
      writeDataDefinitions(again, out2);
      // Compares the two written forms, not the input, which may go on after the end of the list.
      if (out2.data() != out.data()) abort();
    } else if (!list.empty()) {
      // A refused read has to leave the list empty, without the fields read so far.
      abort();
    }
  }
  {
    ByteReader in(data, size);
    RemoteAccessList list;
    if (readRemoteAccessList(list, in)) {
      ByteWriter out;
      writeRemoteAccessList(list, out);
      // Records have a fixed size after the first 4 bytes, so two entries take 4 + 2 *
      // kRemoteAccessRecordBytes.
      if (out.size() != 4 + list.size() * kRemoteAccessRecordBytes) abort();
    } else if (!list.empty()) {
      abort();
    }
  }
  return 0;
}
