#pragma once
#include <string>

#include "platform/db/DBClient.h"

// The two forms of a client-dataset data packet.
//
// Binary: the bytes 96 19 E0 BD, a header (two version words, field count,
// record count, a constant, header size), the field list (name, size, type
// with its varying-length flag, attributes, properties such as SUBTYPE), the
// packet's properties, then per record a status byte, two status bits per
// field (0 value, 1 null, 2 unchanged) and the values of the fields that
// have one. Little-endian throughout.
//
// XML: <DATAPACKET> with <METADATA><FIELDS> (attrname, fieldtype, WIDTH,
// SUBTYPE, ...) and <ROWDATA> of <ROW> elements whose attributes carry the
// values (an absent attribute is null).
namespace datapacket {

// True when the bytes begin like a binary packet.
bool IsBinaryPacket(const std::string& bytes);

// Raise EDBClient with a message saying what is wrong.
TDataPacket ReadBinary(const std::string& bytes);
TDataPacket ReadXML(const std::string& bytes);
// Either form, recognised by its first bytes.
TDataPacket Read(const std::string& bytes);

std::string WriteBinary(const TDataPacket& packet);
std::string WriteXML(const TDataPacket& packet, bool utf8);

}  // namespace datapacket
