#pragma once
#include <functional>
#include <memory>

#include "platform/core/Method.h"

class TppCustomReport;
class TppOutlineNode;

// The node comes twice: as the outline's node for the report's OnOutlineNodeCreate, and as the object that
// script events bind (the model knows the node's class by name only).
using TppOutlineCreateNodeEvent =
    TEvent<void(TObject* aComponent, TppOutlineNode* aNode, TObject* aNodeObject, bool& aAccept)>;

// The report's outline as the report drives it; the engine's outline answers it and registers its maker.
class IppReportOutline {
public:
  virtual ~IppReportOutline() = default;
  // The outline listens to the report it serves.
  virtual void SetReport(TppCustomReport* aReport) = 0;
  // A fresh tree for a new generation.
  virtual void Initialize() = 0;
  // The page end: a copy of the tree on the report engine's page.
  virtual void AddDrawCommandToPage() = 0;
  virtual TppOutlineNode* RootNode() const = 0;
};

// Makes an outline that asks aOnCreateNode about every node it is to add.
using TppOutlineFactory = std::function<std::unique_ptr<IppReportOutline>(TppOutlineCreateNodeEvent aOnCreateNode)>;
// Returns the factory it replaces.
TppOutlineFactory ppSetOutlineFactory(TppOutlineFactory aFactory);
// None while no factory is set.
std::unique_ptr<IppReportOutline> ppCreateOutline(TppOutlineCreateNodeEvent aOnCreateNode);
