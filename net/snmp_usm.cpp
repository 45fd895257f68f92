/*
 * Derives SNMPv3 keys and applies them to messages through OpenSSL. A passphrase goes through
 * usmPassphraseKey once, then usmLocalizeKey binds the result to one engine id; usmAuthenticate
 * and usmAes128 take such keys as plain bytes. digestOf picks the hash for the first three, and
 * its null for SnmpAuth::None makes them return false. No state is kept between calls.
 */
#include "net/snmp_usm.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

namespace topo {

namespace {

const EVP_MD* digestOf(SnmpAuth auth) {
  switch (auth) {
    case SnmpAuth::Sha1: return EVP_sha1();
    case SnmpAuth::Sha224: return EVP_sha224();
    case SnmpAuth::Sha256: return EVP_sha256();
    case SnmpAuth::Sha384: return EVP_sha384();
    case SnmpAuth::Sha512: return EVP_sha512();
    default: return nullptr;
  }
}

// Frees the context on each early return; EVP_MD_CTX_free accepts the null left by a failed
// allocation.
struct DigestContext {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

}  // namespace

size_t usmAuthParameterLength(SnmpAuth auth) {
  switch (auth) {
    case SnmpAuth::Sha1: return 12;
    case SnmpAuth::Sha224: return 16;
    case SnmpAuth::Sha256: return 24;
    case SnmpAuth::Sha384: return 32;
    case SnmpAuth::Sha512: return 48;
    default: return 0;
  }
}

bool usmPassphraseKey(SnmpAuth auth, const std::string& passphrase, ber::Bytes& key) {
  const EVP_MD* md = digestOf(auth);
  if (!md || passphrase.empty()) return false;
  DigestContext d;
  if (!d.ctx || EVP_DigestInit_ex(d.ctx, md, nullptr) != 1) return false;
  // The passphrase repeated into 64-byte blocks until a megabyte has been hashed.
  uint8_t block[64];
  // Carries over from block to block, so the repetition has no seams: with 10 characters the first
  // block ends after 6 rounds and 4 characters, and the second starts at index 4.
  size_t at = 0;
  // 1048576 / 64 is 16384 full blocks, so the total is met exactly.
  for (size_t done = 0; done < 1048576; done += sizeof block) {
    for (uint8_t& b : block) {
      b = static_cast<uint8_t>(passphrase[at]);
      if (++at == passphrase.size()) at = 0;
    }
    if (EVP_DigestUpdate(d.ctx, block, sizeof block) != 1) return false;
  }
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(d.ctx, out, &n) != 1) return false;
  // The key is as long as the digest, for example 20 bytes for SHA-1 and 64 for SHA-512.
  key.assign(out, out + n);
  return true;
}

// The output is written only after the digest is finished, so `localized` may be the same object
// as `key`, and it stays unchanged on failure.
bool usmLocalizeKey(SnmpAuth auth, const ber::Bytes& key, const ber::Bytes& engineId,
                    ber::Bytes& localized) {
  const EVP_MD* md = digestOf(auth);
  if (!md) return false;
  DigestContext d;
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!d.ctx || EVP_DigestInit_ex(d.ctx, md, nullptr) != 1 ||
      EVP_DigestUpdate(d.ctx, key.data(), key.size()) != 1 ||
      EVP_DigestUpdate(d.ctx, engineId.data(), engineId.size()) != 1 ||
      EVP_DigestUpdate(d.ctx, key.data(), key.size()) != 1 ||
      EVP_DigestFinal_ex(d.ctx, out, &n) != 1)
    return false;
  localized.assign(out, out + n);
  return true;
}

bool usmAuthenticate(SnmpAuth auth, const ber::Bytes& key, const uint8_t* message, size_t size,
                     uint8_t* out) {
  const EVP_MD* md = digestOf(auth);
  if (!md || key.empty()) return false;
  uint8_t mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), message, size, mac, &n)) return false;
  // Keeps the leading bytes of the HMAC, for SHA-256 the first 24 of 32. `out` needs room for that
  // many.
  size_t keep = usmAuthParameterLength(auth);
  if (keep > n) return false;
  std::copy(mac, mac + keep, out);
  return true;
}

bool usmAes128(bool encrypt, const ber::Bytes& key, const uint8_t iv[16], const uint8_t* in,
               size_t size, uint8_t* out) {
  // OpenSSL reads 16 key bytes without knowing the vector's size and takes the length as an int,
  // so both are checked first.
  if (key.size() < 16 || size > 0x7FFFFFFF) return false;
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(),
                                                                  EVP_CIPHER_CTX_free);
  if (!ctx) return false;
  int written = 0, last = 0;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cfb128(), nullptr, key.data(), iv,
                        encrypt ? 1 : 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(size)) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1)
    return false;
  // CFB works as a stream cipher without padding, so output and input have equal length and `out`
  // needs exactly `size` bytes.
  return static_cast<size_t>(written + last) == size;
}

}  // namespace topo
