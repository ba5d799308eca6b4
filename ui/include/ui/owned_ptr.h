// OwnedPtr: the one ownership idiom of the element engine and the table client. A holder either
// owns what it points at (and deletes it when it is reset or destroyed) or merely shares it.
#pragma once

#include <type_traits>

template <typename T>
class OwnedPtrBase {
public:
    virtual ~OwnedPtrBase() {}
    virtual void Reset() = 0;

    T* Get() const { return p; }
    int IsNull() const { return p == nullptr ? 1 : 0; }
    bool IsOwner() const { return notOwned == 0; }

protected:
    OwnedPtrBase() = default;

    T* p = nullptr;
    unsigned char notOwned = 1;
};

// Objects are destroyed through their own class (widgets have no virtual destructor); an
// OwnedPtr<unsigned char[]> holds a scratch buffer.
template <typename T>
class OwnedPtr : public OwnedPtrBase<std::remove_extent_t<T>> {
    using Base = OwnedPtrBase<std::remove_extent_t<T>>;
    using Elem = std::remove_extent_t<T>;

public:
    OwnedPtr() = default;
    // A copy shares the object without owning it; only the original frees it.
    OwnedPtr(const OwnedPtr& other) { this->p = other.p; }
    // Holders are never assigned to each other: that would make two owners of one object.
    OwnedPtr& operator=(const OwnedPtr&) = delete;

    ~OwnedPtr() override {
        if (this->notOwned == 0) Destroy();
    }

    // Takes ownership of q, first freeing an owned old object (never q itself).
    OwnedPtr& Assign(Elem* q) {
        if (this->notOwned == 0 && this->p != q) Reset();
        this->notOwned = 0;
        this->p = q;
        return *this;
    }

    // Holds q without owning it (its owner frees it), first freeing an owned old object; sharing
    // what it owns changes nothing.
    OwnedPtr& Share(Elem* q) {
        if (this->notOwned == 0 && this->p == q) return *this;
        Reset();
        this->notOwned = 1;
        this->p = q;
        return *this;
    }
    // Frees an owned object; a shared one is only let go, so that its owner still frees it once.
    void Reset() override {
        if (this->notOwned == 0)
            Destroy();
        else
            this->p = nullptr;
    }

    Elem* operator->() const { return this->p; }
    Elem& operator*() const { return *this->p; }

    // The test a widget makes right after filling a holder; the by-value copy frees nothing.
    static int IsNullCopy(OwnedPtr h) { return h.IsNull(); }

private:
    void Destroy() {
        if (!this->p) return;
        if constexpr (std::is_array_v<T>)
            delete[] this->p;
        else
            delete this->p;
        this->p = nullptr;
    }
};
