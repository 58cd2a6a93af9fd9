#pragma once
#include "platform/core/TypInfo.h"

// Data type of pipeline fields, report parameters, search fields, variables
// and calculations; templates store a value by its name ("dtString"). The
// order is part of the contract: rules test ranges of it (dtDate..dtCurrency,
// dtBLOB..dtNotKnown).
PUBLISHED_ENUM(TppDataType, dtBoolean, dtDate, dtTime, dtDateTime, dtInteger, dtSingle, dtDouble, dtExtended,
               dtCurrency, dtChar, dtString, dtVariant, dtLongint, dtBLOB, dtMemo, dtGraphic, dtNotKnown,
               dtLargeInt, dtGUID);

// Ordering of detail data on a link field, and of sorted search fields.
PUBLISHED_ENUM(TppSortOrderType, soAscending, soDescending);

inline bool ppIsDateType(TppDataType t) {
  return t == TppDataType::dtDate || t == TppDataType::dtTime || t == TppDataType::dtDateTime;
}
