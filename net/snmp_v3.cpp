/*
 * Performs one SNMPv3 request and reply under the user-based security model. An exchange takes the
 * agent's engine from gEngines or discovers it, derives keys localised to that engine id, then
 * encodes, encrypts and authenticates the request in that order. sendAndReceive matches, verifies
 * and decrypts the answer before its contents are used. A report about the engine id or the time
 * window corrects the stored engine and starts another try, while other reports become a problem
 * text. Engines and keys are shared between threads under gLock, and each exchange works on its
 * own copy of the engine.
 */
#include "net/snmp_v3.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "net/snmp_transport.h"
#include "net/snmp_usm.h"
#include "net/snmp_v3_message.h"

namespace topo {

namespace {

// What we know of one agent's engine.
struct Engine {
  ber::Bytes id;
  // boots and time are the agent's values at syncedAt; estimatedTime carries the time forward from
  // there.
  int64_t boots = 0;
  int64_t time = 0;
  std::chrono::steady_clock::time_point syncedAt;
};

// Guards gEngines and gKeys. It is not held during key derivation or a network wait, so one slow
// agent does not block exchanges with others.
std::mutex gLock;
std::map<std::pair<uint32_t, uint16_t>, Engine> gEngines;
// Localised keys by hash, passphrase and engine id: the passphrase-to-key step hashes a megabyte.
std::map<std::string, ber::Bytes> gKeys;
std::atomic<int32_t> gMessageId{1};
std::atomic<uint64_t> gDatagrams{0};
std::atomic<uint64_t> gSalt{0};
std::once_flag gSaltSeeded;

// The first two arcs share a byte, 1 * 40 + 3 = 0x2b, and each later arc here is below 128 and
// takes one byte, giving eight in all.
const char* const kUsmStats = "\x2b\x06\x01\x06\x03\x0f\x01\x01";  // 1.3.6.1.6.3.15.1.1
constexpr int kUsmStatsLength = 8;

int32_t nextMessageId() {
  // The mask keeps the id non-negative when the counter wraps: after 0x7FFFFFFF the masked value
  // is 0, and 1 is returned in its place.
  int32_t id = gMessageId.fetch_add(1) & 0x7FFFFFFF;
  return id == 0 ? 1 : id;
}

bool localizedKey(SnmpAuth auth, const std::string& passphrase, const ber::Bytes& engineId,
                  ber::Bytes& out) {
  // The key is the hash byte, the passphrase, a NUL and the engine id. The NUL keeps passphrase
  // "ab" before an engine id starting with "c" apart from passphrase "abc".
  std::string cacheKey(1, static_cast<char>(auth));
  cacheKey += passphrase;
  cacheKey += '\0';
  cacheKey.append(engineId.begin(), engineId.end());
  {
    // The lock is dropped before the slow derivation, so two threads may derive the same key at
    // once. Both then store the same value, which does no harm.
    std::lock_guard<std::mutex> g(gLock);
    auto it = gKeys.find(cacheKey);
    if (it != gKeys.end()) {
      out = it->second;
      return true;
    }
  }
  ber::Bytes key;
  if (!usmPassphraseKey(auth, passphrase, key) || !usmLocalizeKey(auth, key, engineId, out))
    return false;
  // This key is not yet tied to an engine and would fit every agent sharing the passphrase, so it
  // is wiped and only the localised one is cached.
  OPENSSL_cleanse(key.data(), key.size());
  std::lock_guard<std::mutex> g(gLock);
  gKeys[cacheKey] = out;
  return true;
}

// Adds the seconds since the last synchronisation: time 1000 learned 25 seconds ago gives 1025.
// The steady clock keeps wall-clock changes out of it, and the cap is the largest value v3Decode
// accepts and an int32_t holds.
int64_t estimatedTime(const Engine& e) {
  auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  e.syncedAt)
                     .count();
  int64_t t = e.time + elapsed;
  return t > 0x7FFFFFFF ? 0x7FFFFFFF : t;
}

// The usmStats counter a Report names: 1 unsupportedSecLevels ... 6 decryptionErrors; 0 when the
// report names something else.
int reportKind(const SnmpReplyPdu& pdu) {
  if (pdu.binds.empty()) return 0;
  const SnmpVarBind& v = pdu.binds[0].varBind;
  // Requiring nine bytes makes the read of the arc after the prefix valid. For
  // 1.3.6.1.6.3.15.1.1.5.0 that byte is 5, the wrong-digest counter.
  if (v.oidLength < kUsmStatsLength + 1 ||
      memcmp(v.oidBytes.get(), kUsmStats, kUsmStatsLength) != 0)
    return 0;
  uint8_t arc = v.oidBytes[kUsmStatsLength];
  return arc >= 1 && arc <= 6 ? arc : 0;
}

const char* reportText(int kind) {
  switch (kind) {
    case 1: return "SNMPv3: the agent does not allow this security level for the user.";
    case 2: return "SNMPv3: the request was not in the agent's time window.";
    case 3: return "SNMPv3: unknown user name.";
    case 4: return "SNMPv3: unknown engine id.";
    case 5: return "SNMPv3: wrong digest (check the authentication passphrase and protocol).";
    case 6: return "SNMPv3: the agent could not decrypt the request (check the privacy passphrase).";
    default: return "SNMPv3: the agent sent a report.";
  }
}

struct Received {
  V3Incoming message;
  SnmpReplyPdu pdu;
  // Set only after the message's MAC has matched, not merely because its flag claims
  // authentication.
  bool authentic = false;
};

// Sends one message and waits for the reply with the same msgID. Replies that claim
// authentication are checked against `authKey`; one that fails is ignored and remembered.
bool sendAndReceive(const ber::Bytes& request, int32_t msgId, uint32_t address, uint16_t port,
                    int timeoutMs, SnmpAuth auth, const ber::Bytes& authKey, SnmpPriv priv,
                    const ber::Bytes& privKey, Received& got, bool& forged) {
  // Counted before the outcome is known, so unanswered requests are included.
  ++gDatagrams;
  // The callback returns true only for a reply that passed every step. `got` is written just
  // before that, so a rejected datagram leaves it untouched, whereas `forged` stays set.
  return snmpRoundTrip(request, address, port, timeoutMs, [&](const uint8_t* d, size_t n) {
    Received r;
    if (!v3Decode(d, n, r.message) || r.message.msgId != msgId) return false;
    if (r.message.flags & kV3FlagAuth) {
      // The length must be exactly that of the protocol; otherwise a shortened MAC of a few bytes
      // would be enough to match.
      const size_t length = usmAuthParameterLength(auth);
      if (auth == SnmpAuth::None || r.message.authLength != length) {
        forged = true;
        return false;
      }
      // The sender computed the MAC with its own field zeroed, so the same bytes are zeroed in a
      // copy. The original datagram still holds the received MAC for the comparison, which takes
      // constant time.
      ber::Bytes copy(d, d + n);
      std::fill(copy.begin() + static_cast<long>(r.message.authOffset),
                copy.begin() + static_cast<long>(r.message.authOffset + length), 0);
      uint8_t mac[64];
      if (!usmAuthenticate(auth, authKey, copy.data(), copy.size(), mac) ||
          CRYPTO_memcmp(mac, d + r.message.authOffset, length) != 0) {
        forged = true;
        return false;
      }
      r.authentic = true;
    } else if (r.message.flags & kV3FlagPriv) {
      return false;  // privacy without authentication does not exist
    }
    ber::Bytes plain;
    if (r.message.encrypted) {
      // Decryption waits for a matching MAC, so unverified ciphertext is never decrypted. The salt
      // must be 8 bytes to fill the second half of the IV.
      if (!(r.message.flags & kV3FlagPriv) || !r.authentic || priv != SnmpPriv::Aes128 ||
          r.message.privParameters.size() != 8)
        return false;
      // The IV is boots and time, four bytes each with the highest first, then the salt. Both
      // numbers come from this message, since the agent encrypted with its own values and not with
      // our estimate.
      uint8_t iv[16];
      const uint32_t boots = static_cast<uint32_t>(r.message.boots);
      const uint32_t time = static_cast<uint32_t>(r.message.time);
      for (int i = 0; i < 4; ++i) {
        iv[i] = static_cast<uint8_t>(boots >> (24 - 8 * i));
        iv[4 + i] = static_cast<uint8_t>(time >> (24 - 8 * i));
      }
      std::copy(r.message.privParameters.begin(), r.message.privParameters.end(), iv + 8);
      plain.resize(r.message.data.size());
      if (!usmAes128(false, privKey, iv, r.message.data.data(), r.message.data.size(),
                     plain.data()))
        return false;
    } else {
      plain = r.message.data;
    }
    ByteReader pdu;
    if (!v3ReadScopedPdu(plain, pdu) || !snmpDecodePdu(pdu, r.pdu)) return false;
    got = std::move(r);
    return true;
  });
}

// Engine-id discovery: an unauthenticated, reportable request with an empty engine id and user,
// answered by a Report that carries the agent's engine id, boots and time.
bool discover(uint32_t address, uint16_t port, int timeoutMs, Engine& engine) {
  V3Outgoing m;
  m.msgId = nextMessageId();
  m.flags = kV3FlagReportable;
  m.data = v3ScopedPdu(ber::Bytes(), snmpEncodeEmptyPdu(kSnmpPduGet, m.msgId));
  size_t authOffset;
  ber::Bytes request = v3Encode(m, authOffset);
  Received got;
  bool forged = false;
  // With SnmpAuth::None, a reply that carries the authentication flag is refused, so only a plain
  // answer completes discovery.
  if (!sendAndReceive(request, m.msgId, address, port, timeoutMs, SnmpAuth::None, ber::Bytes(),
                      SnmpPriv::None, ber::Bytes(), got, forged))
    return false;
  if (got.message.engineId.empty()) return false;
  engine.id = got.message.engineId;
  // These values are not authenticated. If they are off, an authentic time-window report in
  // snmpV3Exchange replaces them.
  engine.boots = got.message.boots;
  engine.time = got.message.time;
  engine.syncedAt = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> g(gLock);
  gEngines[{address, port}] = engine;
  return true;
}

}  // namespace

// `reply` is assigned only on success. Discovery and each try are given the whole `timeoutMs`, so
// a call can last several times that long.
bool snmpV3Exchange(const SnmpProfile& profile, uint32_t address, uint16_t port,
                    const ber::Bytes& pdu, int64_t requestId, int timeoutMs, SnmpReplyPdu& reply,
                    std::string& problem) {
  problem.clear();
  std::string bad = snmpProfileProblem(profile);
  if (!bad.empty()) {
    problem = "SNMPv3 profile \"" + profile.name + "\": " + bad;
    return false;
  }
  const SnmpSecurityLevel level = securityLevel(profile);
  Engine engine;
  bool known = false;
  {
    std::lock_guard<std::mutex> g(gLock);
    auto it = gEngines.find({address, port});
    if (it != gEngines.end()) {
      engine = it->second;
      known = true;
    }
  }
  if (!known && !discover(address, port, timeoutMs, engine)) {
    problem = "SNMPv3: no answer to the engine-id discovery.";
    return false;
  }

  // At most four tries: the first, and one each after a new engine id or a new time.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Keys are fetched anew on each try because they depend on engine.id, which a report may have
    // changed; for an unchanged id they come from the cache.
    ber::Bytes authKey, privKey;
    if (level != SnmpSecurityLevel::NoAuthNoPriv &&
        !localizedKey(profile.auth, profile.authPassphrase, engine.id, authKey)) {
      problem = "SNMPv3: the authentication key could not be made.";
      return false;
    }
    // The privacy key uses the authentication hash too, applied to the privacy passphrase.
    if (level == SnmpSecurityLevel::AuthPriv &&
        !localizedKey(profile.auth, profile.privPassphrase, engine.id, privKey)) {
      problem = "SNMPv3: the privacy key could not be made.";
      return false;
    }

    V3Outgoing m;
    m.msgId = nextMessageId();
    m.flags = kV3FlagReportable;
    m.engineId = engine.id;
    m.user = profile.user;
    ber::Bytes scoped = v3ScopedPdu(engine.id, pdu);
    // Without authentication, boots and time stay 0 and no MAC field length is set.
    if (level != SnmpSecurityLevel::NoAuthNoPriv) {
      m.flags |= kV3FlagAuth;
      m.boots = static_cast<int32_t>(engine.boots);
      m.time = static_cast<int32_t>(estimatedTime(engine));
      m.authLength = usmAuthParameterLength(profile.auth);
    }
    if (level == SnmpSecurityLevel::AuthPriv) {
      m.flags |= kV3FlagPriv;
      // The salt: a random start, then a counter, so no IV repeats under one key.
      std::call_once(gSaltSeeded, [] {
        uint64_t start = 0;
        if (RAND_bytes(reinterpret_cast<uint8_t*>(&start), sizeof start) != 1)
          start = static_cast<uint64_t>(
              std::chrono::system_clock::now().time_since_epoch().count());
        gSalt = start;
      });
      // The atomic increment gives concurrent exchanges different salts.
      const uint64_t salt = gSalt.fetch_add(1);
      m.privParameters.resize(8);
      for (int i = 0; i < 8; ++i) m.privParameters[i] = static_cast<uint8_t>(salt >> (56 - 8 * i));
      // The receiver rebuilds this IV from the message header, so it must use m.boots and m.time.
      // A second call to estimatedTime could fall in the next second and make decryption fail.
      uint8_t iv[16];
      for (int i = 0; i < 4; ++i) {
        iv[i] = static_cast<uint8_t>(static_cast<uint32_t>(m.boots) >> (24 - 8 * i));
        iv[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(m.time) >> (24 - 8 * i));
      }
      std::copy(m.privParameters.begin(), m.privParameters.end(), iv + 8);
      ber::Bytes secret(scoped.size());
      if (!usmAes128(true, privKey, iv, scoped.data(), scoped.size(), secret.data())) {
        problem = "SNMPv3: the request could not be encrypted.";
        return false;
      }
      m.data.clear();
      // The OCTET STRING tag is what marks the data as encrypted; a plain ScopedPDU starts with
      // 0x30.
      ber::appendItem(m.data, 0x04, secret);
    } else {
      m.data = std::move(scoped);
    }
    size_t authOffset = 0;
    ber::Bytes request = v3Encode(m, authOffset);
    // This must be the last change to the request: the MAC covers the whole message, ciphertext
    // included, with zeros in the field it then overwrites.
    if (m.authLength && !usmAuthenticate(profile.auth, authKey, request.data(), request.size(),
                                         request.data() + authOffset)) {
      problem = "SNMPv3: the request could not be authenticated.";
      return false;
    }

    Received got;
    bool forged = false;
    if (!sendAndReceive(request, m.msgId, address, port, timeoutMs, profile.auth, authKey,
                        profile.priv, privKey, got, forged)) {
      problem = forged ? "SNMPv3: the agent's reply failed authentication (check the "
                         "authentication passphrase and protocol)."
                       : level == SnmpSecurityLevel::AuthPriv
                           ? "SNMPv3: no answer (an agent also keeps silent when the privacy "
                             "passphrase is wrong)."
                           : "SNMPv3: no answer.";
      return false;
    }
    // An authentic message tells the agent's current boots and time.
    if (got.authentic && got.message.engineId == engine.id &&
        (got.message.boots > engine.boots ||
         (got.message.boots == engine.boots && got.message.time > estimatedTime(engine)))) {
      engine.boots = got.message.boots;
      engine.time = got.message.time;
      engine.syncedAt = std::chrono::steady_clock::now();
      std::lock_guard<std::mutex> g(gLock);
      gEngines[{address, port}] = engine;
    }

    // Reports are handled before the security level is enforced, because an agent that does not
    // know the engine id or user cannot authenticate its report.
    if (got.pdu.tag == kSnmpPduReport) {
      const int kind = reportKind(got.pdu);
      // The id must differ from the one just used, or the next try would repeat the same request.
      // On the fourth try the report's text is returned instead.
      if (kind == 4 && attempt < 3 && !got.message.engineId.empty() &&
          got.message.engineId != engine.id) {
        // A new engine id: the agent was replaced or reconfigured.
        engine.id = got.message.engineId;
        engine.boots = got.message.boots;
        engine.time = got.message.time;
        engine.syncedAt = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> g(gLock);
        gEngines[{address, port}] = engine;
        continue;
      }
      // Only an authentic report may set the clock, and unlike the update above it may also set it
      // back, as is needed when our estimate runs ahead.
      if (kind == 2 && attempt < 3 && got.authentic) {
        // The agent restarted (more boots) or our clock drifted: its authentic report carries
        // the time to use.
        engine.boots = got.message.boots;
        engine.time = got.message.time;
        engine.syncedAt = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> g(gLock);
        gEngines[{address, port}] = engine;
        continue;
      }
      problem = reportText(kind);
      return false;
    }
    // A Response must come with the security of the request.
    if (level != SnmpSecurityLevel::NoAuthNoPriv && !got.authentic) {
      problem = "SNMPv3: the agent's reply was not authenticated.";
      return false;
    }
    if (level == SnmpSecurityLevel::AuthPriv && !got.message.encrypted) {
      problem = "SNMPv3: the agent's reply was not encrypted.";
      return false;
    }
    // Only the low 16 bits are compared, so 0x10005 and 5 count as equal; the message id has
    // already matched in full.
    if ((got.pdu.requestId & 0xFFFF) != (requestId & 0xFFFF)) {
      problem = "SNMPv3: the reply was for another request.";
      return false;
    }
    reply = std::move(got.pdu);
    return true;
  }
  problem = "SNMPv3: the agent kept refusing the request's time or engine id.";
  return false;
}

// Keys are wiped before the map is cleared because freeing memory does not erase it. The salt
// counter is kept, so salts do not start over when the same keys are derived again.
void snmpV3ForgetAgents() {
  std::lock_guard<std::mutex> g(gLock);
  gEngines.clear();
  for (auto& k : gKeys) OPENSSL_cleanse(k.second.data(), k.second.size());
  gKeys.clear();
}

uint64_t snmpV3Datagrams() { return gDatagrams; }

}  // namespace topo
