#pragma once
#include "script/ppRTTI.h"

// The adapters of the report object bases: the communicator's UserName and
// the relative's place in the object tree.
class TraTppCommunicatorRTTI : public TraTComponentRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppCommunicatorRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  bool ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const override;
  bool WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const override;
};

class TraTppRelativeRTTI : public TraTppCommunicatorRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppRelativeRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  bool ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const override;
  bool WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const override;
};
