/*
 * Gives scripting code a way to look up by name what the report classes offer. Each adapter states
 * its class through ReferencedClass, fills a TraMemberInfo in DescribeMember and builds the
 * matching argument list in CreateParamList. The C++ inheritance doubles as the lookup order, so a
 * name asked of TraTppVariableRTTI can pass through the custom text and printable adapters before
 * it reaches TraTppRelativeRTTI. The two functions at the end put the whole set in and out of use
 * together.
 */
#pragma once
#include "script/raCommunicatorRTTI.h"

// The event vocabulary of the report classes: each adapter describes its
// class's events with their report numbers and the parameter lists their
// senders use; the data pipeline's adapter also gives FieldValues, its
// default indexed property. Every other name goes to the parent adapter.

class TraTppProducerRTTI : public TraTppRelativeRTTI {
  DECLARE_CLASSINFO()
public:
  // Handed out as a const reference, so callers neither own the adapter nor change it.
  static const TraTppProducerRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  // The description comes back through info, so check the bool before reading it.
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  // The unique_ptr passes ownership of the new list to the caller.
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

class TraTppCustomReportRTTI : public TraTppProducerRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppCustomReportRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// A name asked here can be answered at three levels: this adapter, then the custom report's, then
// the producer's.
class TraTppReportRTTI : public TraTppCustomReportRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppReportRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// Derives straight from TraTppRelativeRTTI, so producer and report events cannot be reached
// through it.
class TraTppDataPipelineRTTI : public TraTppRelativeRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppDataPipelineRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
  // Unlike the describing overrides, this one acts on a live object. isGet tells a read from a
  // write, and params is not const, so a read can hand its result back in it.
  bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const override;
};

class TraTppBandRTTI : public TraTppRelativeRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppBandRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

class TraTppGroupRTTI : public TraTppRelativeRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppGroupRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

class TraTppPrintableRTTI : public TraTppRelativeRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppPrintableRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// Shared parent of the variable and DBCalc adapters: an event described here is open to both.
class TraTppCustomTextRTTI : public TraTppPrintableRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppCustomTextRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

class TraTppVariableRTTI : public TraTppCustomTextRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppVariableRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// A sibling of the variable adapter, so an event added there does not show up here.
class TraTppDBCalcRTTI : public TraTppCustomTextRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTppDBCalcRTTI& Instance();
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// Registers and unregisters the adapters above.
void raRegisterReportAdapters();
void raUnregisterReportAdapters();
