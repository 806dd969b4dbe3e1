#pragma once

#include <functional>

// Whether the machine runs on battery: as the system's power status says (Windows),
// as UPower says on the system bus (Linux).
namespace PowerState {

// answer gets the state from the event loop; false when it cannot be known (Linux: no
// UPower, no system bus, or no answer within a second).
void AskOnBattery(std::function<void(bool onBattery)> answer);

} // namespace PowerState
