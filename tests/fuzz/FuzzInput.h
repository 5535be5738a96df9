#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Reads a fuzz input as a stream of small records. Every read succeeds: past the end it
// gives zeros and empty byte strings, so a harness never has to check for a short input.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return position_ >= size_; }

    uint8_t byte() { return atEnd() ? 0 : data_[position_++]; }

    uint32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8 | byte();
        }
        return value;
    }

    // The next `count` bytes, fewer at the end.
    QByteArray take(size_t count) {
        const size_t length = std::min(count, size_ - std::min(position_, size_));
        const QByteArray bytes(reinterpret_cast<const char*>(data_ + position_), qsizetype(length));
        position_ += length;
        return bytes;
    }

    // A byte string whose length, at most 65535, comes first in two bytes.
    QByteArray chunk() {
        const size_t length = size_t(byte()) << 8 | byte();
        return take(length);
    }

    // Everything left.
    QByteArray rest() { return take(size_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};
