#include "platform/core/CryptoLibrary.h"

#include "platform/core/Exception.h"
#include "platform/core/SharedLibrary.h"

namespace {

constexpr const char* kLibrary = "libcrypto.so.3";
constexpr const char* kWhat = "The cryptography library";

}  // namespace

#define CRYPTO_BIND(name) BindSharedSymbol<Exception>(handle, name, #name, kWhat)

TCryptoLibrary::TCryptoLibrary(void* handle) {
  CRYPTO_BIND(EVP_Digest);
  CRYPTO_BIND(EVP_md5);
  CRYPTO_BIND(RAND_bytes);
  CRYPTO_BIND(RC4);
  CRYPTO_BIND(RC4_set_key);
}

#undef CRYPTO_BIND

const TCryptoLibrary& TCryptoLibrary::Get() {
  // A failed load throws out of the initialisation, so the next call tries again.
  static const TCryptoLibrary library(OpenSharedLibrary<Exception>(kLibrary, kWhat));
  return library;
}
