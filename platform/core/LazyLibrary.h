#pragma once
// A system library bound at the first call of one of its functions rather than when the program
// loads: under Wine every statically imported library (and what it imports) costs each start,
// a second copy's too, even when the run never calls it.
//
// Bound so: Windows Sockets (the TCP transport, all its entry points at once) and shell32 (the SQL
// monitor's program name, the installer's file copy). Test programs that call Windows Sockets
// themselves link ws2_32.
#include <mutex>

#include "platform/core/Win.h"

class TLazyLibrary {
public:
    explicit TLazyLibrary(const char* name) : name_(name) {}
    TLazyLibrary(const TLazyLibrary&) = delete;
    TLazyLibrary& operator=(const TLazyLibrary&) = delete;

    // The entry point, loading the library at the first call (a call site keeps it in a static:
    //   static const auto connect_ = ws2.Get<decltype(&::connect)>("connect");). Raises EOSError naming the
    // library, and the function when the library has none of that name; a later call tries again.
    FARPROC Proc(const char* function);
    template <class F> F Get(const char* function) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(Proc(function)));
    }
    // Whether the library was loaded by this binding (for tests and profiles).
    bool Loaded() const;
    const char* Name() const { return name_; }

private:
    const char* name_;
    mutable std::mutex lock_;
    HMODULE module_ = nullptr;
};
