#pragma once

#include <stdexcept>

namespace mivat::regex {

// Read-only view of a run of elements owned elsewhere.
template <typename T>
class CBufferRefT {
public:
    CBufferRefT() = default;
    CBufferRefT(const T* data, int size) : data_(data), size_(size > 0 ? size : 0) {}

    const T* GetBuffer() const { return data_; }
    int GetSize() const { return size_; }

    // Bounds-checked element access.
    const T& At(int index) const
    {
        if (index < 0 || index >= size_)
            throw std::out_of_range("CBufferRefT::At");
        return data_[index];
    }

protected:
    const T* data_ = nullptr;
    int size_ = 0;
};

} // namespace mivat::regex
