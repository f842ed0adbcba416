#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace mivat::container {

// One decoded packet field. It holds a value of one of the thirteen wire types
// (or nothing) and hands it back only as exactly that type: no conversion is
// made, so a field held as `int` cannot be read as `short` or `unsigned int`.
//
// Invariant: `holder_` is a `Derived<T>` exactly when `type_` is `typeid(T)`;
// an empty Any has no holder and the type of `void`.
class Any {
public:
    // Exactly the thirteen value types of the wire format. `long` and
    // `unsigned long` are not among them: on LP64 systems `uint64_t` is
    // `unsigned long`, while the wire's 64-bit fields are `long long`.
    template <typename T>
    static constexpr bool isValueType =
        std::is_same_v<T, char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
        std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
        std::is_same_v<T, unsigned int> || std::is_same_v<T, long long> ||
        std::is_same_v<T, unsigned long long> || std::is_same_v<T, float> ||
        std::is_same_v<T, double> || std::is_same_v<T, long double> || std::is_same_v<T, bool> ||
        std::is_same_v<T, std::string>;

    class Base {
    public:
        virtual ~Base();
        // A new holder of the same concrete type with a copy of the value.
        virtual std::unique_ptr<Base> Clone() const = 0;
    };

    template <typename T>
    class Derived : public Base {
        static_assert(isValueType<T>, "Any holds the thirteen wire value types only");

    public:
        explicit Derived(T v) : value(std::move(v)) {}
        std::unique_ptr<Base> Clone() const override { return std::make_unique<Derived>(value); }

        T value;
    };

    Any() noexcept = default;

    template <typename T, typename = std::enable_if_t<isValueType<T>>>
    Any(T value) : holder_(std::make_unique<Derived<T>>(std::move(value))), type_(&typeid(T))
    {
    }

    Any(const Any& other);
    Any& operator=(const Any& other);
    // A moved-from Any is empty.
    Any(Any&& other) noexcept;
    Any& operator=(Any&& other) noexcept;
    ~Any();

    const std::type_info& type() const noexcept { return *type_; }
    bool empty() const noexcept { return holder_ == nullptr; }

    // The held value when `T` is exactly the held type. Otherwise writes
    // "can not cast <T> to <held type>" to standard output and throws
    // std::bad_cast; the Any is left unchanged.
    template <typename T>
    T& cast()
    {
        static_assert(isValueType<T>, "Any holds the thirteen wire value types only");
        if (*type_ != typeid(T)) {
            failCast(typeid(T));
        }
        return static_cast<Derived<T>*>(holder_.get())->value;
    }

    template <typename T>
    const T& cast() const
    {
        return const_cast<Any*>(this)->cast<T>();
    }

private:
    [[noreturn]] void failCast(const std::type_info& wanted) const;

    std::unique_ptr<Base> holder_;
    const std::type_info* type_ = &typeid(void);
};

} // namespace mivat::container
