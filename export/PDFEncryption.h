#pragma once
#include <cstdint>
#include <string>

#include "export/ExtraOptions.h"

// The standard security handler of PDF 1.2 (revision 2): 40-bit RC4 keyed by MD5
// digests, an owner and a user password, and four permissions. Every file gets a
// file identifier, secured or not.
class TPDFEncryption {
public:
  TPDFEncryption(std::string aOwnerPassword, std::string aUserPassword, TPDFPermissions aPermissions,
                 std::string aSeedText);

  // A password or a denied permission secures the document.
  bool IsSecured() const;
  // Fixes the file identifier and, when secured, the entries and the document key.
  void Prepare();
  // The bytes encrypted with the key of object N, generation G; unchanged when not secured.
  std::string EncryptString(const std::string& aText, int32_t aObject, int32_t aGeneration) const;
  void EncryptStream(std::string& aData, int32_t aObject, int32_t aGeneration) const;

  static std::string ToHex(const std::string& aBytes);
  std::string FileIdentifier() const { return ToHex(FFileIdentifier); }
  std::string EncryptionDictionary() const;
  // The /P value: bits 1 and 2 clear, 7 to 32 set, 4/8/16/32 by permission.
  int32_t PermissionValue() const;

  const std::string& OwnerEntry() const { return FOwnerEntry; }
  const std::string& UserEntry() const { return FUserEntry; }
  const std::string& DocumentKey() const { return FDocumentKey; }

private:
  std::string ObjectKey(int32_t aObject, int32_t aGeneration) const;

  std::string FOwnerPassword, FUserPassword;
  TPDFPermissions FPermissions;
  std::string FSeedText;
  std::string FOwnerEntry, FUserEntry, FDocumentKey, FFileIdentifier;
};

// The 32 bytes of a password as the handler pads it.
std::string PadPassword(const std::string& aPassword);
std::string MD5Digest(const std::string& aBytes);
std::string RC4Crypt(const std::string& aKey, const std::string& aBytes);
// Bytes from the system's random source.
std::string RandomBytes(size_t aCount);
