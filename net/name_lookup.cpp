/*
 * Asks the system resolver for the text of one IPv4 address; once the buffer arguments pass the
 * first check, a failed lookup leaves an empty string in it.
 */
#include "net/name_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace topo {

bool reverseLookup(uint32_t address, char* host, size_t hostSize) {
  if (!host || hostSize == 0) return false;
  host[0] = 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = 0;
  int result = getnameinfo(reinterpret_cast<sockaddr*>(&a), sizeof a, host,
                           static_cast<socklen_t>(hostSize), nullptr, 0, 0);
  if (result != 0) host[0] = 0;
  return result == 0;
}

}  // namespace topo
