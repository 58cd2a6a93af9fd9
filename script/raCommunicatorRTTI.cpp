/*
 * Binds the script names of the communicator, relative and cacheable bases to C++ accessors. The
 * second and third adapters each name the one before as parent. Each Table() builds its static
 * table on the first call and returns the same object afterwards.
 */
#include "script/raCommunicatorRTTI.h"

IMPLEMENT_ADAPTER(TraTppCommunicatorRTTI, TraTComponentRTTI)
IMPLEMENT_ADAPTER(TraTppRelativeRTTI, TraTppCommunicatorRTTI)
IMPLEMENT_ADAPTER(TraTppCacheableRTTI, TraTppRelativeRTTI)

const TraAdapterTable& TraTppCommunicatorRTTI::Table() {
  using C = TppCommunicator;
  static const TraAdapterTable table({raProp<C>("UserName", &C::GetUserName, &C::SetUserName)});
  return table;
}

const TraAdapterTable& TraTppRelativeRTTI::Table() {
  using C = TppRelative;
  // Script and C++ names differ here: AllChildCount calls ChildCount(), while the script's
  // ChildCount is the size of ChildList(). Index and Position both read Position(), but only
  // Position has a setter.
  static const TraAdapterTable table({
      raProp<C>("AllChildCount", &C::ChildCount),
      raProp<C>("ChildCount", [](C* r) { return static_cast<int32_t>(r->ChildList().size()); }),
      raProp<C>("ChildType", &C::ChildType, &C::SetChildType),
      raProp<C>("FreeingChildren", &C::FreeingChildren),
      raProp<C>("Index", &C::Position),
      raProp<C>("OrderedChildren", &C::OrderedChildren),
      raProp<C>("Parent", &C::Parent, &C::SetParent),
      raProp<C>("Position", &C::Position, &C::SetPosition),
  });
  return table;
}

const TraAdapterTable& TraTppCacheableRTTI::Table() {
  using C = TppCacheable;
  static const TraAdapterTable table({
      raProp<C>("CacheCount", &C::CacheCount),
      raProp<C>("CachePageCount", &C::CachePageCount),
      raProp<C>("CachePosition", &C::CachePosition),
      raProp<C>("CacheRecordSize", &C::CacheRecordSize),
      raProp<C>("CacheStream", &C::CacheStream),
  });
  return table;
}
