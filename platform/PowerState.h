#pragma once

#include <functional>

// Whether the machine runs on battery, as UPower says on the system bus.
namespace PowerState {

// answer gets the state from the event loop; false when there is no UPower (or no
// system bus) or it does not answer within a second.
void AskOnBattery(std::function<void(bool onBattery)> answer);

} // namespace PowerState
