/*
 * Derives the keys and password entries of PDF's standard RC4 encryption and applies them to
 * strings and streams. Prepare must run before anything is encrypted or the dictionary is written:
 * it makes the file identifier and the owner entry, then the document key from both, then the user
 * entry from that key. Encrypting mixes the document key with an object's number and generation,
 * so equal texts in two objects come out different.
 */
#include "export/PDFEncryption.h"

#include "platform/core/CryptoLibrary.h"
#include "platform/core/DateFormat.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"

namespace {

constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

std::string PaddingString() { return std::string(reinterpret_cast<const char*>(kPadding), sizeof kPadding); }

// Low byte first, as the key digests expect numbers: 300 in two bytes gives 2C 01. Bytes above
// aCount are dropped.
std::string LowBytes(uint32_t aValue, int aCount) {
  std::string out;
  for (int i = 0; i < aCount; ++i) out += static_cast<char>((aValue >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

// A three-letter password is followed by the first 29 padding bytes; an empty one becomes the
// whole padding, and one over 32 bytes is cut.
std::string PadPassword(const std::string& aPassword) { return (aPassword + PaddingString()).substr(0, 32); }

std::string MD5Digest(const std::string& aBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const TCryptoLibrary& crypto = TCryptoLibrary::Get();
  if (!crypto.EVP_Digest(aBytes.data(), aBytes.size(), digest, &size, crypto.EVP_md5(), nullptr))
    throw Exception("MD5 digest failed");
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// RC4 is its own inverse, so the same call with the same key also decrypts. The result is as long
// as the input.
std::string RC4Crypt(const std::string& aKey, const std::string& aBytes) {
  const TCryptoLibrary& crypto = TCryptoLibrary::Get();
  RC4_KEY key;
  crypto.RC4_set_key(&key, static_cast<int>(aKey.size()), reinterpret_cast<const unsigned char*>(aKey.data()));
  std::string out(aBytes.size(), '\0');
  crypto.RC4(&key, aBytes.size(), reinterpret_cast<const unsigned char*>(aBytes.data()),
             reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string RandomBytes(size_t aCount) {
  std::string out(aCount, '\0');
  if (TCryptoLibrary::Get().RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(aCount)) != 1)
    throw Exception("No random bytes for the PDF file identifier");
  return out;
}

TPDFEncryption::TPDFEncryption(std::string aOwnerPassword, std::string aUserPassword, TPDFPermissions aPermissions,
                               std::string aSeedText)
    : FOwnerPassword(std::move(aOwnerPassword)),
      FUserPassword(std::move(aUserPassword)),
      FPermissions(aPermissions),
      FSeedText(std::move(aSeedText)) {}

bool TPDFEncryption::IsSecured() const {
  const TPDFPermissions all{TPDFPermission::ppPrint, TPDFPermission::ppModify, TPDFPermission::ppCopy,
                            TPDFPermission::ppModifyAnnot};
  return !FOwnerPassword.empty() || !FUserPassword.empty() || !(FPermissions == all);
}

int32_t TPDFEncryption::PermissionValue() const {
  // With all four permissions the sum is -64 + 60 = -4, the value Prepare tests for; with printing
  // alone it is -60.
  int32_t p = -64;
  if (FPermissions.Contains(TPDFPermission::ppPrint)) p += 4;
  if (FPermissions.Contains(TPDFPermission::ppModify)) p += 8;
  if (FPermissions.Contains(TPDFPermission::ppCopy)) p += 16;
  if (FPermissions.Contains(TPDFPermission::ppModifyAnnot)) p += 32;
  return p;
}

void TPDFEncryption::Prepare() {
  // The time text alone repeats within a minute; random bytes keep two files from sharing keys.
  FFileIdentifier = MD5Digest(FormatDateTime("mmddyyyyhhssmm", Now()) + FSeedText + RandomBytes(16));
  if (!IsSecured()) return;
  if (FOwnerPassword.empty()) {
    // Denied permissions must not be lifted with an empty owner password.
    const bool allPermitted = PermissionValue() == -4;
    // With nothing denied the user password serves for both roles; otherwise 32 random hex digits
    // stand in.
    FOwnerPassword = allPermitted ? FUserPassword : ToHex(RandomBytes(16));
  }
  const std::string user = PadPassword(FUserPassword);
  // The owner entry is the padded user password encrypted under the owner password, so whoever
  // knows the owner password can recover the user password. It goes into the document key and must
  // be set first.
  FOwnerEntry = RC4Crypt(MD5Digest(PadPassword(FOwnerPassword)).substr(0, 5), user);
  FDocumentKey =
      MD5Digest(user + FOwnerEntry + LowBytes(static_cast<uint32_t>(PermissionValue()), 4) + FFileIdentifier)
          .substr(0, 5);
  FUserEntry = RC4Crypt(FDocumentKey, PaddingString());
}

std::string TPDFEncryption::ObjectKey(int32_t aObject, int32_t aGeneration) const {
  // Five key bytes, three of the object number and two of the generation are digested; the
  // object's key is five bytes longer than the document key, hence 10.
  return MD5Digest(FDocumentKey + LowBytes(static_cast<uint32_t>(aObject), 3) +
                   LowBytes(static_cast<uint32_t>(aGeneration), 2))
      .substr(0, 10);
}

std::string TPDFEncryption::EncryptString(const std::string& aText, int32_t aObject, int32_t aGeneration) const {
  if (!IsSecured()) return aText;
  return RC4Crypt(ObjectKey(aObject, aGeneration), aText);
}

void TPDFEncryption::EncryptStream(std::string& aData, int32_t aObject, int32_t aGeneration) const {
  if (IsSecured()) aData = RC4Crypt(ObjectKey(aObject, aGeneration), aData);
}

std::string TPDFEncryption::ToHex(const std::string& aBytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(aBytes.size() * 2);
  // Unsigned, because a byte such as 0xE9 held in a signed char would give a negative index into
  // digits.
  for (unsigned char b : aBytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string TPDFEncryption::EncryptionDictionary() const {
  return "<<\r\n/Filter /Standard \r\n/V 1 \r\n/R 2 \r\n/O <" + ToHex(FOwnerEntry) + ">\r\n/U <" + ToHex(FUserEntry) +
         ">\r\n/P " + std::to_string(PermissionValue()) + "\r\n>> ";
}
