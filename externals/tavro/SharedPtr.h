// The library's reference-counted pointer: dereferencing an empty one throws NullPointerException.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace yasper {

// Thrown by * and -> of an empty Kit::SharedPtr (and by accessors of unset singletons).
class NullPointerException : public std::exception
{
public:
    const char* what() const noexcept override
    {
        return "[Yasper Exception] Attempted to dereference null pointer";
    }
};

} // namespace yasper

namespace Kit {

// Shared ownership of one object (counts are atomic, so a pointer made on the loading thread may
// be copied on the main thread). Get() never throws; * and -> throw on an empty pointer.
template <class T>
class SharedPtr
{
public:
    using element_type = T;

    SharedPtr() noexcept = default;
    SharedPtr(std::nullptr_t) noexcept {}
    // Takes ownership of a newly made object (null gives an empty pointer).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    explicit SharedPtr(U* object) : mPtr(object)
    {
    }
    SharedPtr(std::shared_ptr<T> ptr) noexcept : mPtr(std::move(ptr)) {}
    // Implicit upcast: a pointer to a derived class shares its count with the base view.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SharedPtr(const SharedPtr<U>& other) noexcept : mPtr(other.Std())
    {
    }
    // Aliasing: points at `part` (a member or base part of the owner's object) while sharing the
    // owner's count, so the whole object lives as long as either pointer.
    template <class U>
    SharedPtr(const SharedPtr<U>& owner, T* part) noexcept : mPtr(owner.Std(), part)
    {
    }

    T& operator*() const
    {
        if (!mPtr) throw yasper::NullPointerException();
        return *mPtr;
    }
    T* operator->() const
    {
        if (!mPtr) throw yasper::NullPointerException();
        return mPtr.get();
    }
    // The raw pointer, or null; never throws.
    T* Get() const noexcept { return mPtr.get(); }
    explicit operator bool() const noexcept { return mPtr != nullptr; }
    bool IsValid() const noexcept { return mPtr != nullptr; }
    long UseCount() const noexcept { return mPtr.use_count(); }

    void Reset() noexcept { mPtr.reset(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    void Reset(U* object)
    {
        mPtr.reset(object);
    }

    // Checked conversion: the same object seen as U, or an empty pointer when it is not a U.
    template <class U>
    SharedPtr<U> DynamicCast() const noexcept
    {
        return SharedPtr<U>(std::dynamic_pointer_cast<U>(mPtr));
    }

    const std::shared_ptr<T>& Std() const noexcept { return mPtr; }

    template <class U>
    bool operator==(const SharedPtr<U>& other) const noexcept
    {
        return mPtr == other.Std();
    }
    bool operator==(std::nullptr_t) const noexcept { return mPtr == nullptr; }

private:
    std::shared_ptr<T> mPtr;
};

// Makes an object and its count in one allocation.
template <class T, class... Args>
SharedPtr<T> MakeShared(Args&&... args)
{
    return SharedPtr<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

// Free form of SharedPtr::DynamicCast.
template <class U, class T>
SharedPtr<U> DynamicPointerCast(const SharedPtr<T>& ptr) noexcept
{
    return ptr.template DynamicCast<U>();
}

} // namespace Kit
