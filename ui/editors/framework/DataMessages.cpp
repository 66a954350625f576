/*
 * Expands the message list twice, defining each resource string and then registering all of them
 * under one product group, which finalization removes again.
 */
#include "ui/editors/framework/DataMessages.h"

VZ_DATA_MESSAGES(VZ_DEFINE_RES_STRING)

const char* const DataMessagesGroup = "cxDataController";

namespace {
void FillDataMessages(TdxProductResourceStrings* product) {
    VZ_DATA_MESSAGES(VZ_ADD_RES_STRING)
}
} // namespace

void DataMessagesInitialize() {
    GetResourceStringsRepository()->AddProduct(DataMessagesGroup, FillDataMessages);
}

void DataMessagesFinalize() {
    GetResourceStringsRepository()->RemoveProduct(DataMessagesGroup);
}
