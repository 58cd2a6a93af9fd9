#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Persistent.h"
#include "report/model/raParamList.h"

class TraAdapterTable;

// The description of one member of a class, as scripts and the designer see it.
struct TraMemberInfo {
  std::string Name;                       // published properties keep their own spelling
  const TClassInfo* ClassType = nullptr;  // daClass: the referenced class; methods: the class of a daClass result
  std::string EnumTypeName;               // daEnum: the registered enumeration type
  TraDataType DataType = TraDataType::daUnknown;  // daMethod for methods, constructors, indexed properties, events
  bool IsPublished = false;
  bool ReadOnly = false;
  bool IsConstructor = false;
  bool IsIndexed = false;  // called like a method with the index as parameter
  int32_t EventID = -1;    // the report event number of an event member
  std::unique_ptr<TraParamList> Params;  // methods, constructors, indexed properties, events
};

// A reflection adapter: describes, reads, writes and calls the members of the
// objects of one class (ReferencedClass) and of its descendants that have no
// adapter of their own. Adapters are stateless singletons; an override answers
// its own names and hands every other name to the operation it inherits, so
// the chain ends here, in the answers from the published-property table.
// Member names compare case-insensitively.
class TraRTTI : public TPersistent {
  DECLARE_CLASSINFO()
public:
  // The base adapter: published properties only.
  static const TraRTTI& Instance();

  virtual void ListMembers(const TClassInfo& cls, TraPropList& list) const;
  virtual void ListEvents(const TClassInfo& cls, TraPropList& list) const;
  virtual const TClassInfo& ReferencedClass() const;
  virtual bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const;
  // `params` is the list CreateParamList (or the description) made for the
  // name, its values bound by the caller; the result goes to "Result". IsGet
  // is False for an indexed-property store, whose "Result" holds the value.
  virtual bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const;
  virtual std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const;
  // `value` receives the member in the slot of its described data type.
  virtual bool ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const;
  // The member's value as text, "" when it cannot be described or read.
  std::string ReadMemberAsText(TObject* object, std::string_view name) const;
  virtual bool WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const;
  // The members the adapter itself answers for, when it keeps them as a table.
  virtual const TraAdapterTable* OwnMembers() const { return nullptr; }

  // Routines that adapters use to fill a description.
  static void InitMemberInfo(std::string_view name, TraDataType dataType, bool readOnly, TraMemberInfo& info);
  // With parameters, the list is this adapter's own CreateParamList for the name.
  void DescribeMethod(std::string_view name, bool withParams, TraMemberInfo& info) const;
  void DescribeIndexedProperty(std::string_view name, TraMemberInfo& info) const;
  void DescribeConstructor(std::string_view name, const TClassInfo& cls, TraMemberInfo& info) const;
  static void DescribeClassMember(std::string_view name, const TClassInfo& cls, bool readOnly, TraMemberInfo& info);
  static void DescribeEnumMember(std::string_view name, std::string_view enumTypeName, bool readOnly,
                                 TraMemberInfo& info);
  void DescribeEvent(std::string_view name, int eventID, bool withParams, TraMemberInfo& info) const;

  // Whether `adapter` knows the member for the object's class.
  static bool HasMember(const TraRTTI& adapter, const TObject* object, std::string_view name);
  // Parses the text by the member's data type and writes it; False when the
  // member is unknown, the text does not parse or the write fails.
  static bool WriteMemberFromText(const TraRTTI& adapter, TObject* object, std::string_view name,
                                  const std::string& text);

  // The data type of a published property; Booleans are daBoolean.
  static TraDataType DataTypeOf(const TPropInfo& prop);
};

// The adapter of TObject: ClassName, Create, Free.
class TraTObjectRTTI : public TraRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTObjectRTTI& Instance();
  void ListMembers(const TClassInfo& cls, TraPropList& list) const override;
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// The adapter of TPersistent: Assign. Not registered, so persistent objects
// without an adapter of their own are served by TraTObjectRTTI.
class TraTPersistentRTTI : public TraTObjectRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTPersistentRTTI& Instance();
  void ListMembers(const TClassInfo& cls, TraPropList& list) const override;
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
};

// The adapter of TComponent: Create(Owner), Owner, Tag.
class TraTComponentRTTI : public TraTPersistentRTTI {
  DECLARE_CLASSINFO()
public:
  static const TraTComponentRTTI& Instance();
  void ListMembers(const TClassInfo& cls, TraPropList& list) const override;
  const TClassInfo& ReferencedClass() const override;
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override;
  bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const override;
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override;
  bool ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const override;
  bool WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const override;
};

// The process-wide adapter registry, keyed by the name of each adapter's
// referenced class; it holds TraTObjectRTTI and TraTComponentRTTI from its
// first use. Guarded by one lock: scripts may run on a background thread.
class TraRTTIClassRegistry {
public:
  // The first registration for a class wins; the adapter class also joins
  // the platform's class registry.
  static void Register(const TraRTTI& adapter);
  // Removes the adapter registered for the referenced class of `adapter`.
  static void Unregister(const TraRTTI& adapter);
  // A class of the platform's registry, else the referenced class of the
  // adapter registered under that name.
  static const TClassInfo* FindClassByName(std::string_view name);
  // The adapter registered for the class itself, else the deepest adapter
  // (in the adapter tree) whose referenced class the class inherits from;
  // of two unrelated candidates the first registered stays.
  static const TraRTTI* FindAdapter(const TClassInfo& cls);
};

void raRegisterAdapterClass(const TraRTTI& adapter);
void raUnregisterAdapterClass(const TraRTTI& adapter);

// The member operations through the adapter that serves the object's class.
bool raHasMember(const TObject* object, std::string_view name);
bool raReadMember(TObject* object, std::string_view name, TraValueBuffer& value);
bool raWriteMember(TObject* object, std::string_view name, const TraValueBuffer& value);
