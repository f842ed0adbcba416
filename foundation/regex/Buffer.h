#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "regex/BufferRef.h"

namespace mivat::regex {

// Growable buffer that owns its elements. The view of the base class always
// describes the current storage, so a CBufferT can be handed on wherever a
// CBufferRefT is read.
template <typename T>
class CBufferT : public CBufferRefT<T> {
public:
    CBufferT() = default;
    CBufferT(const CBufferT& other) : CBufferRefT<T>(), items_(other.items_) { sync(); }
    CBufferT(CBufferT&& other) noexcept : CBufferRefT<T>(), items_(std::move(other.items_))
    {
        sync();
        other.sync();
    }
    CBufferT& operator=(CBufferT other) noexcept
    {
        items_.swap(other.items_);
        sync();
        return *this;
    }
    ~CBufferT() = default;

    void Append(const T& value)
    {
        items_.push_back(value);
        sync();
    }

    // Bounds-checked replacement of one element.
    void Set(int index, const T& value) { items_.at(static_cast<std::size_t>(index)) = value; }

    void Clear()
    {
        items_.clear();
        sync();
    }

private:
    void sync()
    {
        this->data_ = items_.data();
        this->size_ = static_cast<int>(items_.size());
    }

    std::vector<T> items_;
};

} // namespace mivat::regex
