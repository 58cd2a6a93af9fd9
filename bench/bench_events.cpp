// Cost of report event dispatch: generation sends many events, most of which
// only a few listeners hear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "report/model/ppCommunicator.h"

namespace {

class TCounter : public TppCommunicator {
public:
  void EventNotify(TppCommunicator*, TppEventID, TraParamList*) override { ++Heard; }
  long Heard = 0;
};

void BM_DispatchToMaskedListeners(benchmark::State& state) {
  TppCommunicator sender;
  std::vector<std::unique_ptr<TCounter>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(std::make_unique<TCounter>());
    // Only the odd listeners include the event sent below: 4 of 8 and 32 of 64. With Arg(1) the
    // single listener has index 0 and includes the other event, so that run times a dispatch to a
    // listener not asking for it.
    listeners.back()->EventMask().Include(i % 2 ? TppEventID::evOnStartPage : TppEventID::evOnEndPage);
    sender.AddEventNotify(listeners.back().get());
  }
  for (auto _ : state) sender.SendEventNotify(&sender, TppEventID::evOnStartPage, nullptr);
  // An item is one event sent, however many listeners are attached.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchToMaskedListeners)->Arg(1)->Arg(8)->Arg(64);

void BM_DispatchWithVarParameter(benchmark::State& state) {
  TppCommunicator sender;
  TCounter listener;
  // The only listener includes the event sent, so this case measures a dispatch that is wanted,
  // with the text handed along.
  listener.EventMask().Include(TppEventID::evOnGetText);
  sender.AddEventNotify(&listener);
  std::string text = "Total";
  for (auto _ : state) sender.SendEventNotifyWith(TppEventID::evOnGetText, text);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchWithVarParameter);

}  // namespace
