#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "report/page/ppTreeNode.h"

class TppOutlineNode;

// What a node knows of the creator that adds a page node under it: that it
// must hear when the node goes away.
class IppPageNodeCreator {
public:
  virtual void RemoveNode(TppOutlineNode* aNode) = 0;

protected:
  ~IppPageNodeCreator() = default;
};

PUBLISHED_ENUM(TppOutlineNodeType, ntRoot, ntReport, ntSubReport, ntGroup, ntPage, ntNoOutline, ntOther);

// A bookmark of the outline: its caption, kind and the absolute page it
// leads to. Inactive nodes are left out of the pages' copies of the tree,
// their children are not. An open node may still receive children.
class TppOutlineNode : public TppTreeNode {
  DECLARE_CLASSINFO()
public:
  explicit TppOutlineNode(TComponent* aOwner = nullptr);
  // Its page-node creator and the creators watching it forget it.
  ~TppOutlineNode() override;

  // Copies the bookmark (caption, kind, page), not the children.
  void Assign(const TPersistent* aSource) override;
  bool IsSameAs(const TppOutlineNode& aOther) const;
  // Streamed under an outline draw command, the node becomes its tree.
  void SetParentComponent(TComponent* aParent) override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  TppOutlineNodeType GetNodeType() const { return FNodeType; }
  void SetNodeType(TppOutlineNodeType aValue);
  int32_t GetPageReference() const { return FPageReference; }
  void SetPageReference(int32_t aValue);
  bool Open = false;
  bool GetActive() const { return FActive; }
  void SetActive(bool aValue);
  // Changes to the tree under this node, counted by its top node: bookmarks,
  // activity and children of any node in the tree. A copy of the tree holds
  // while its top node's count stays the same.
  uint32_t TreeChanges() const { return FTreeChanges; }
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int aIndex, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  // The creator that adds a page node under this node at the page end.
  IppPageNodeCreator* GetPageNodeCreator() const { return FPageNodeCreator; }
  void SetPageNodeCreator(IppPageNodeCreator* aCreator) { FPageNodeCreator = aCreator; }

  TppOutlineNode* OutlineChild(int aIndex) const { return ClassCast<TppOutlineNode>(ChildAt(aIndex)); }

private:
  void Changed();

  std::string FCaption;
  TppOutlineNodeType FNodeType = TppOutlineNodeType::ntOther;
  int32_t FPageReference = 0;
  bool FActive = true;
  uint32_t FTreeChanges = 0;
  IppPageNodeCreator* FPageNodeCreator = nullptr;
};

// The copy of the tree a page receives, kept as a list of bookmarks until
// someone asks for its nodes: most pages are passed on and freed unread, and
// nodes cost far more than their bookmarks. Copies of a snapshot share its
// list, which nobody changes.
class TppOutlineSnapshot {
public:
  // Only an ntRoot source is copied (else the snapshot is empty); inactive
  // nodes are left out with their children moved up, and a page node whose
  // parent already has one for the same page is skipped.
  // aExpected: about how many bookmarks it will hold (the last copy's count, say).
  static TppOutlineSnapshot Of(const TppOutlineNode* aSource, size_t aExpected = 0);
  bool Empty() const { return !FEntries || FEntries->empty(); }
  size_t Count() const { return FEntries ? FEntries->size() : 0; }
  // The tree, which the caller owns; none for an empty snapshot.
  TppOutlineNode* Build() const;

private:
  struct TEntry {
    std::string Caption;
    TppOutlineNodeType NodeType;
    int32_t PageReference;
    size_t Depth;  // 0 for the root
  };
  static void Collect(const TppOutlineNode& aSource, size_t aDepth, std::vector<TEntry>& aEntries,
                      std::vector<int32_t>& aPages, size_t aFirst);

  std::shared_ptr<const std::vector<TEntry>> FEntries;  // in tree order, each parent before its children
};

// TppOutlineSnapshot::Of(aSource).Build().
TppOutlineNode* ppCopyOutlineTree(const TppOutlineNode* aSource);
