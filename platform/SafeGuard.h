#pragma once

#include <memory>

// Reference-counted holders that dispose of what they guard when the last reference
// goes away. The guard reference (IItemGuard) is shared; the guard object behind it
// is destroyed with the last reference, and with it the item.
class IItemGuard {
public:
    virtual ~IItemGuard() = default;
};
using ItemGuardRef = std::shared_ptr<IItemGuard>;

// Guards a block from malloc: it is freed when the guard dies.
class TSafeGuard : public IItemGuard {
public:
    explicit TSafeGuard(void* item) : FItem(item) {}
    ~TSafeGuard() override;

    TSafeGuard(const TSafeGuard&) = delete;
    TSafeGuard& operator=(const TSafeGuard&) = delete;

    // Gives the item back and clears it. Safe to call twice.
    virtual void DisposeItem();

protected:
    void* FItem;
};

// Guards an object: it is destroyed when the guard dies.
class TObjSafeGuard : public TSafeGuard {
public:
    using Destroy = void (*)(void*);
    TObjSafeGuard(void* object, Destroy destroy) : TSafeGuard(object), destroy_(destroy) {}
    ~TObjSafeGuard() override;

    void DisposeItem() override;

private:
    Destroy destroy_;
};

// Releases whatever Guard held, makes a new guard own Obj, stores it in Guard and
// returns Obj. The caller keeps Obj and never destroys it itself.
template <typename T> T* GuardObject(T* Obj, ItemGuardRef& Guard) {
    Guard.reset();
    Guard = std::make_shared<TObjSafeGuard>(Obj, [](void* p) { delete static_cast<T*>(p); });
    return Obj;
}
