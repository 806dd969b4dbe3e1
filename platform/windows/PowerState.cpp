// Windows: whether the machine runs on battery, as the system's power status says.
#include "PowerState.h"

#include <QTimer>

#include <windows.h>

namespace PowerState {

void AskOnBattery(std::function<void(bool onBattery)> answer) {
    SYSTEM_POWER_STATUS status{};
    const bool onBattery = GetSystemPowerStatus(&status) && status.ACLineStatus == 0;
    // From the event loop, as on Linux.
    QTimer::singleShot(0, [answer = std::move(answer), onBattery] { answer(onBattery); });
}

} // namespace PowerState
