/*
 * Loads the named library the first time any entry point is asked for, under a lock, and resolves
 * entry points from it. A successful load keeps its handle for every later call. A failed load
 * leaves the handle null, so the next call tries again.
 */
#include "platform/core/LazyLibrary.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

FARPROC TLazyLibrary::Proc(const char* function) {
    HMODULE module;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!module_) {
            module_ = LoadLibraryA(name_);
            if (!module_) {
                const DWORD code = GetLastError();
                throw EOSError(Format("Cannot load %s: %s", {name_, SysErrorMessage(code)}), code);
            }
        }
        module = module_;
    }
    // The lookup runs on a local copy of the handle outside the lock, so threads resolving
    // different functions do not wait for each other.
    FARPROC proc = GetProcAddress(module, function);
    if (!proc) {
        const DWORD code = GetLastError();
        throw EOSError(Format("%s has no function %s", {name_, function}), code);
    }
    return proc;
}

bool TLazyLibrary::Loaded() const {
    std::lock_guard<std::mutex> guard(lock_);
    return module_ != nullptr;
}
