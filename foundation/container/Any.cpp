#include "container/Any.h"

#include "log/RepeatedLine.h"

#include <iostream>

namespace mivat::container {

Any::Base::~Base() = default;

Any::Any(const Any& other)
    : holder_(other.holder_ ? other.holder_->Clone() : nullptr), type_(other.type_)
{
}

Any& Any::operator=(const Any& other)
{
    if (this != &other) {
        // Clone first: if copying the value throws, this Any keeps its value.
        std::unique_ptr<Base> copy = other.holder_ ? other.holder_->Clone() : nullptr;
        holder_ = std::move(copy);
        type_ = other.type_;
    }
    return *this;
}

Any::Any(Any&& other) noexcept : holder_(std::move(other.holder_)), type_(other.type_)
{
    other.type_ = &typeid(void);
}

Any& Any::operator=(Any&& other) noexcept
{
    if (this != &other) {
        holder_ = std::move(other.holder_);
        type_ = other.type_;
        other.type_ = &typeid(void);
    }
    return *this;
}

Any::~Any() = default;

void Any::failCast(const std::type_info& wanted) const
{
    // Received values of the wrong type reach here as often as a peer sends
    // them: the line is kept to a few a second. Never destroyed, as a
    // detached thread may decode while the process exits.
    static auto& castFailure = *new mivat::log::RepeatedLine("can not cast");
    castFailure.write(std::cout, std::string("can not cast ") + wanted.name() + " to " + type_->name());
    throw std::bad_cast();
}

} // namespace mivat::container
