#pragma once
// Named SNMPv3 credentials. They live in the user's settings folder in a file only the user may
// read (mode 0600), never in a diagram: a device, monitor, graph metric or discovery run whose
// community text is "@name" speaks SNMPv3 with profile "name".
#include <string>
#include <vector>

#include "net/snmp_usm.h"

namespace topo {

struct SnmpProfile {
  std::string name;
  std::string user;
  SnmpAuth auth = SnmpAuth::None;
  std::string authPassphrase;
  SnmpPriv priv = SnmpPriv::None;
  std::string privPassphrase;
};

enum class SnmpSecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };
inline SnmpSecurityLevel securityLevel(const SnmpProfile& p) {
  if (p.auth == SnmpAuth::None) return SnmpSecurityLevel::NoAuthNoPriv;
  return p.priv == SnmpPriv::None ? SnmpSecurityLevel::AuthNoPriv : SnmpSecurityLevel::AuthPriv;
}

// Names shown in the profiles window and written in the file.
const char* snmpAuthName(SnmpAuth auth);  // "none", "SHA-1", "SHA-224", ...
const char* snmpPrivName(SnmpPriv priv);  // "none", "AES-128"
bool snmpAuthFromName(const std::string& text, SnmpAuth& auth);
bool snmpPrivFromName(const std::string& text, SnmpPriv& priv);

// A problem that keeps the profile from being used ("" when it is sound): an empty or too long
// name or user, a name with characters other than letters, digits, '-', '_' and '.', privacy
// without authentication, a passphrase shorter than 8 characters.
std::string snmpProfileProblem(const SnmpProfile& profile);

// The "@name" of a community text ("" when the text does not start with '@').
std::string snmpProfileNameOf(const char* community);

// userFolder() + "/snmp_profiles".
std::string snmpProfilesPath();

// Reads a profile file. A missing file is an empty list. A file that others may read is made
// 0600 before it is read. False (with a message) when the file cannot be read or a line is bad.
bool snmpReadProfiles(const std::string& path, std::vector<SnmpProfile>& out, std::string& error);
// Writes the list through a temporary file created 0600 and renamed over the old one.
bool snmpWriteProfiles(const std::string& path, const std::vector<SnmpProfile>& profiles,
                       std::string& error);

// The process's profiles: read from snmpProfilesPath() on first use (or set by the window after
// a save). Safe to call from any thread.
bool snmpFindProfile(const std::string& name, SnmpProfile& out);
void snmpSetProfiles(const std::vector<SnmpProfile>& profiles);
std::vector<SnmpProfile> snmpProfiles();
// Forgets the loaded list so the next look-up reads the file again.
void snmpReloadProfiles();

}  // namespace topo
