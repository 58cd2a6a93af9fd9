/*
 * Checks that a multicast event calls its handlers in list order and forgets those whose object is
 * destroyed, for both TppCommunicator and TComponent listeners. Listeners append one letter to a
 * shared log.
 */
#include "report/model/ppMulticastEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Shared by the tests, so clear it before counting on its content.
std::string gLog;

class TCommListener : public TppCommunicator {
public:
  using TppCommunicator::TppCommunicator;
  void Heard(TObject*, TObject*) { gLog += "c"; }
};

class TCompListener : public TComponent {
public:
  using TComponent::TComponent;
  void Heard(TObject*, TObject*) { gLog += "k"; }
  void Other(TObject*, TObject*) { gLog += "o"; }
};

}  // namespace

TEST(TppMulticastEvent, HandlersRunInOrderAndVanishWithTheirObjects) {
  gLog.clear();
  TppMulticastEvent event;
  EXPECT_TRUE(event.IsEmpty());
  auto comm = std::make_unique<TCommListener>();
  auto comp = std::make_unique<TCompListener>(nullptr);
  event.Add(TppMulticastHandler(comp.get(), &TCompListener::Heard));
  // Insert puts "c" before the "k" added earlier, and the next Add appends "o", hence "cko".
  event.Insert(TppMulticastHandler(comm.get(), &TCommListener::Heard));
  event.Add(TppMulticastHandler(comp.get(), &TCompListener::Other));
  event.Notify(nullptr, nullptr);
  EXPECT_EQ(gLog, "cko");

  event.Remove(TppMulticastHandler(comp.get(), &TCompListener::Other));
  // Destroying the listener must unhook it; otherwise Notify would call a dead object.
  comm.reset();
  gLog.clear();
  event.Notify(nullptr, nullptr);
  EXPECT_EQ(gLog, "k");
  comp.reset();
  EXPECT_TRUE(event.IsEmpty());
}

TEST(TppMulticastEvent, RemoveAllDropsEveryHandlerOfAnObject) {
  gLog.clear();
  TppMulticastEvent event;
  TCompListener comp(nullptr);
  event.Add(TppMulticastHandler(&comp, &TCompListener::Heard));
  event.Add(TppMulticastHandler(&comp, &TCompListener::Other));
  event.RemoveAll(&comp);
  EXPECT_TRUE(event.IsEmpty());
}
