#pragma once
// The cryptography of SNMPv3's user-based security model, all of it through OpenSSL: passphrase
// to key, key localisation to an agent's engine id, the HMAC of a message and AES-128 in CFB
// mode. DES is not offered: OpenSSL 3 keeps it in its legacy provider only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/snmp_ber.h"

namespace topo {

enum class SnmpAuth : uint8_t { None = 0, Sha1, Sha224, Sha256, Sha384, Sha512 };
enum class SnmpPriv : uint8_t { None = 0, Aes128 };

// Passphrases shorter than this are refused (the agents refuse them too).
constexpr size_t kUsmShortestPassphrase = 8;

// Bytes of the authentication parameter carried in messages: 12 for SHA-1 (HMAC-SHA-1-96), 16,
// 24, 32 and 48 for SHA-224, SHA-256, SHA-384 and SHA-512; 0 without authentication.
size_t usmAuthParameterLength(SnmpAuth auth);

// The user's key from a passphrase: the hash of the passphrase repeated to 1 048 576 bytes.
bool usmPassphraseKey(SnmpAuth auth, const std::string& passphrase, ber::Bytes& key);
// The key for one agent: hash(key | engine id | key).
bool usmLocalizeKey(SnmpAuth auth, const ber::Bytes& key, const ber::Bytes& engineId,
                    ber::Bytes& localized);
// The truncated HMAC of `message` (usmAuthParameterLength bytes into out).
bool usmAuthenticate(SnmpAuth auth, const ber::Bytes& key, const uint8_t* message, size_t size,
                     uint8_t* out);
// AES-128-CFB of `size` bytes with the first 16 bytes of `key` and the 16-byte IV.
bool usmAes128(bool encrypt, const ber::Bytes& key, const uint8_t iv[16], const uint8_t* in,
               size_t size, uint8_t* out);

}  // namespace topo
