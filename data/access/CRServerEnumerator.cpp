#include "data/access/CRServerEnumerator.h"

#include <mutex>

#include "platform/core/Exceptions.h"

namespace {
TCRNetManager* netManager = nullptr;

[[noreturn]] void NotLinked() {
    throw Exception("function is not linked");
}

// The two libraries are loaded at the first call of one of their functions rather than when the
// manager is made: nothing in the system calls them, and under Wine netapi32 (with dnsapi, nsi
// and iphlpapi behind it) is a good part of the connection unit's start, which every start of the
// launcher pays before its single-instance check. A manager's functions are bound at once to
// stand-ins that load the library, find the function by name and call it; a function that is
// missing, or whose library does not load, raises "function is not linked" as before. The
// libraries stay loaded while any manager lives and are released with the last one.
struct TNetLibrary {
    const char* Name;
    HMODULE Handle;
    bool Tried;
};
TNetLibrary netLibraries[] = {{"advapi32.dll", nullptr, false}, {"netapi32.dll", nullptr, false}};

struct TNetFunction {
    size_t Library;
    const char* Name;
};
constexpr TNetFunction netFunctions[] = {
    {0, "OpenSCManagerA"},     {0, "CloseServiceHandle"}, {0, "OpenServiceA"},
    {0, "EnumServicesStatusA"}, {0, "QueryServiceStatus"}, {0, "StartServiceA"},
    {0, "ControlService"},     {1, "NetServerEnum"},      {1, "NetApiBufferFree"},
};
constexpr size_t netFunctionCount = sizeof(netFunctions) / sizeof(netFunctions[0]);
FARPROC netProcs[netFunctionCount] = {};
std::mutex netLock;
int netManagers = 0;

FARPROC Resolve(size_t index) {
    std::lock_guard<std::mutex> guard(netLock);
    // With no manager left the libraries are released: a kept pointer loads nothing again.
    if (netManagers == 0) NotLinked();
    if (!netProcs[index]) {
        TNetLibrary& library = netLibraries[netFunctions[index].Library];
        if (!library.Tried) {
            library.Tried = true;
            library.Handle = LoadLibraryA(library.Name);
        }
        if (library.Handle) netProcs[index] = GetProcAddress(library.Handle, netFunctions[index].Name);
    }
    if (!netProcs[index]) NotLinked();
    return netProcs[index];
}

void ReleaseLibraries() {
    std::lock_guard<std::mutex> guard(netLock);
    if (--netManagers > 0) return;
    for (FARPROC& proc : netProcs)
        proc = nullptr;
    for (TNetLibrary& library : netLibraries) {
        if (library.Handle) FreeLibrary(library.Handle);
        library.Handle = nullptr;
        library.Tried = false;
    }
}

template <size_t Index, class F> struct TLazyCall;
template <size_t Index, class R, class... A> struct TLazyCall<Index, R(__stdcall*)(A...)> {
    static R __stdcall Call(A... args) {
        return reinterpret_cast<R(__stdcall*)(A...)>(reinterpret_cast<void*>(Resolve(Index)))(args...);
    }
};

template <size_t Index, class F> void Bind(F& target) {
    static_assert(Index < netFunctionCount);
    target = &TLazyCall<Index, F>::Call;
}
} // namespace

bool TCRServerEnumerator::SetProp(int prop, const Variant&) {
    Assert(false, IntToStr(prop));
    return false;
}

bool TCRServerEnumerator::GetProp(int prop, Variant&) {
    Assert(false, IntToStr(prop));
    return false;
}

void TCRServerEnumerator::GetServerList(TStrings* list) {
    list->Clear();
}

TCRNetManager::TCRNetManager() {
    {
        std::lock_guard<std::mutex> guard(netLock);
        ++netManagers;
    }
    Bind<0>(OpenSCManager);
    Bind<1>(CloseServiceHandle);
    Bind<2>(OpenService);
    Bind<3>(EnumServicesStatus);
    Bind<4>(QueryServiceStatus);
    Bind<5>(StartService);
    Bind<6>(ControlService);
    Bind<7>(NetServerEnum);
    Bind<8>(NetApiBufferFree);
}

TCRNetManager::~TCRNetManager() {
    ClearCache();
    ReleaseLibraries();
}

void TCRNetManager::ClearCache() {
    std::lock_guard<TCriticalSection> guard(Lock);
    for (int i = 0; i < ServerCache.Count(); ++i)
        delete ServerCache.Objects(i);
    ServerCache.Clear();
}

TCRNetManager* CRNetManager() {
    return netManager;
}

void CRNetManagerInitialize() {
    netManager = new TCRNetManager;
}

void CRNetManagerFinalize() {
    delete netManager;
    netManager = nullptr;
}
