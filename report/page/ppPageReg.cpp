/*
 * Registers the page, draw command and outline classes, so that streaming can find them by name,
 * and installs the factory through which a publisher is made behind the IppPublisher interface.
 * Call it before pages are read or a publisher is asked for.
 */
#include "report/page/ppPageReg.h"

#include <utility>

#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppOutlineNode.h"
#include "report/page/ppPage.h"
#include "report/page/ppPublisher.h"
#include "report/model/ppPageRequest.h"

void ppRegisterPage() {
  for (const TClassInfo* cls :
       {&TppPage::ClassInfo(), &TppPageRequest::ClassInfo(), &TppDrawText::ClassInfo(), &TppDrawVariable::ClassInfo(),
        &TppDrawVar::ClassInfo(), &TppDrawCalc::ClassInfo(), &TppDrawShape::ClassInfo(), &TppDrawLine::ClassInfo(),
        &TppDrawImage::ClassInfo(), &TppDrawBarCode::ClassInfo(), &TppDraw2DBarCode::ClassInfo(), &TppDrawRichText::ClassInfo(),
        &TppOutlineDrawCommand::ClassInfo(), &TppOutlineNode::ClassInfo()})
    RegisterClass(*cls);
  // The request handler is set before the publisher is handed out, so the caller gets it ready for
  // use.
  ppSetPublisherFactory([](TComponent* aOwner, TppPublisherPageRequestEvent aOnPageRequest) -> IppPublisher* {
    auto* publisher = new TppPublisher(aOwner);
    publisher->OnPageRequest = std::move(aOnPageRequest);
    return publisher;
  });
}
