/*
 * Registers this library's resource strings with the shared repository under one group name at
 * initialization, and removes that group by the same name at finalization.
 */
#include "ui/editors/framework/LibraryStrings.h"

VZ_LIBRARY_STRINGS(VZ_DEFINE_RES_STRING)

const char* const LibraryStringsGroup = "cxLibrary";

namespace {
void FillLibraryStrings(TdxProductResourceStrings* product) {
    VZ_LIBRARY_STRINGS(VZ_ADD_RES_STRING)
}
} // namespace

void LibraryStringsInitialize() {
    GetResourceStringsRepository()->AddProduct(LibraryStringsGroup, FillLibraryStrings);
}

void LibraryStringsFinalize() {
    GetResourceStringsRepository()->RemoveProduct(LibraryStringsGroup);
}
