// The launcher's test build, VendrolHold.exe: Vendrol.exe with this one unit more, built only for
// the tests and never put in a run folder. When VZ_INSTALL_HOLD names an install instant (as the
// installers pass it to InstallInstant: "moved aside", or "moved in#150" for its 150th time), the
// install stops there for good: it sets the event named by VZ_INSTALL_HOLD_EVENT and waits for
// ever. A test that waits for the event and then kills the process kills it at that instant on
// every run, however loaded the machine. Without VZ_INSTALL_HOLD it runs as Vendrol.exe.
#include <cstdlib>
#include <string>

#include "launcher/InstallJournal.h"
#include "platform/core/Win.h"

namespace {

std::string Environment(const char* name) {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length && length < sizeof value ? std::string(value, length) : std::string();
}

struct TInstallHold {
    TInstallHold() {
        std::string instant = Environment("VZ_INSTALL_HOLD");
        if (instant.empty()) return;
        int times = 1;
        if (const size_t mark = instant.rfind('#'); mark != std::string::npos) {
            times = std::atoi(instant.c_str() + mark + 1);
            instant.resize(mark);
        }
        SetInstallInstantSeam([instant, times, event = Environment("VZ_INSTALL_HOLD_EVENT"),
                               seen = 0](const char* name) mutable {
            if (instant != name || ++seen != times) return;
            if (HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, event.c_str())) {
                SetEvent(held);
                CloseHandle(held);
            }
            for (;;)
                Sleep(INFINITE);
        });
    }
};

// Set before WinMain, so the first install already meets it.
const TInstallHold Hold;

} // namespace
