/*
 * Holds one process-wide outline maker and creates outlines through it.
 */
#include "report/model/ppReportOutline.h"

#include <utility>

namespace {

TppOutlineFactory& OutlineFactory() {
  // Built on first call, so registration during another unit's static initialization finds it
  // ready.
  static TppOutlineFactory factory;
  return factory;
}

}  // namespace

TppOutlineFactory ppSetOutlineFactory(TppOutlineFactory aFactory) {
  return std::exchange(OutlineFactory(), std::move(aFactory));
}

std::unique_ptr<IppReportOutline> ppCreateOutline(TppOutlineCreateNodeEvent aOnCreateNode) {
  const TppOutlineFactory& factory = OutlineFactory();
  return factory ? factory(std::move(aOnCreateNode)) : nullptr;
}
