#pragma once
// RC4 has no place in OpenSSL 3's default provider; the low-level cipher stays the one way to it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rc4.h>

// The cryptography library, loaded when a PDF file first needs a digest, a
// cipher or random bytes: a run writing no PDF leaves it unloaded. Members
// carry the library's own names.
struct TCryptoLibrary {
  // The loaded library; Exception when it cannot be loaded.
  static const TCryptoLibrary& Get();

  decltype(&::EVP_Digest) EVP_Digest;
  decltype(&::EVP_md5) EVP_md5;
  decltype(&::RAND_bytes) RAND_bytes;
  decltype(&::RC4) RC4;
  decltype(&::RC4_set_key) RC4_set_key;

private:
  explicit TCryptoLibrary(void* handle);
};
