#include "SafeGuard.h"

#include <cstdlib>

TSafeGuard::~TSafeGuard() {
    TSafeGuard::DisposeItem();
}

void TSafeGuard::DisposeItem() {
    if (FItem)
        std::free(FItem);
    FItem = nullptr;
}

// The base destructor cannot reach an override, so the object is disposed of here;
// the base then finds the item cleared.
TObjSafeGuard::~TObjSafeGuard() {
    TObjSafeGuard::DisposeItem();
}

void TObjSafeGuard::DisposeItem() {
    if (FItem)
        destroy_(FItem);
    FItem = nullptr;
}
