#pragma once
// A bounded first-in first-out queue of bytes for a line's two directions.

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteQueue {
  public:
    explicit ByteQueue(std::size_t capacity) : buffer_(capacity) {}

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return buffer_.size(); }
    std::size_t room() const { return buffer_.size() - size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == buffer_.size(); }

    // False (and nothing stored) when full.
    bool push(std::uint8_t byte) {
        if (full()) return false;
        buffer_[(head_ + size_) % buffer_.size()] = byte;
        ++size_;
        return true;
    }
    // All `count` bytes, or none (false) when they do not all fit: a telnet command cut short
    // would make the peer read the bytes after it as part of the command.
    bool push_all(const std::uint8_t* bytes, std::size_t count) {
        if (room() < count) return false;
        for (std::size_t i = 0; i < count; ++i)
            buffer_[(head_ + size_ + i) % buffer_.size()] = bytes[i];
        size_ += count;
        return true;
    }
    std::uint8_t pop() {
        const std::uint8_t byte = buffer_[head_];
        head_ = (head_ + 1) % buffer_.size();
        --size_;
        return byte;
    }
    // The longest run of queued bytes that lies in one piece, for a write call.
    const std::uint8_t* front_run(std::size_t& length) const {
        length = size_ < buffer_.size() - head_ ? size_ : buffer_.size() - head_;
        return buffer_.data() + head_;
    }
    void drop_front(std::size_t count) {
        head_ = (head_ + count) % buffer_.size();
        size_ -= count;
    }
    void clear() { head_ = size_ = 0; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};
