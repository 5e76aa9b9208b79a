#pragma once
// A bounded first-in first-out queue of bytes for a line's two directions. It is changed under
// the hardware lock only; its fill may be read without the lock (the FOSSIL's status), and is
// then a moment old at worst.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteQueue {
  public:
    explicit ByteQueue(std::size_t capacity) : buffer_(capacity) {}

    std::size_t size() const { return size_.load(std::memory_order_relaxed); }
    std::size_t capacity() const { return buffer_.size(); }
    std::size_t room() const { return buffer_.size() - size(); }
    bool empty() const { return size() == 0; }
    bool full() const { return size() == buffer_.size(); }

    // False (and nothing stored) when full.
    bool push(std::uint8_t byte) {
        const std::size_t size = this->size();
        if (size == buffer_.size()) return false;
        std::size_t at = head_ + size;
        if (at >= buffer_.size()) at -= buffer_.size();
        buffer_[at] = byte;
        set_size(size + 1);
        return true;
    }
    // As many of `count` bytes as there is room for; returns how many were stored.
    std::size_t push_run(const std::uint8_t* bytes, std::size_t count) {
        const std::size_t size = this->size();
        if (count > buffer_.size() - size) count = buffer_.size() - size;
        std::size_t at = head_ + size;
        if (at >= buffer_.size()) at -= buffer_.size();
        const std::size_t first = count < buffer_.size() - at ? count : buffer_.size() - at;
        std::copy(bytes, bytes + first, buffer_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(bytes + first, bytes + count, buffer_.begin());
        set_size(size + count);
        return count;
    }
    // All `count` bytes, or none (false) when they do not all fit: a telnet command cut short
    // would make the peer read the bytes after it as part of the command.
    bool push_all(const std::uint8_t* bytes, std::size_t count) {
        if (room() < count) return false;
        push_run(bytes, count);
        return true;
    }
    std::uint8_t pop() {
        const std::uint8_t byte = buffer_[head_];
        if (++head_ == buffer_.size()) head_ = 0;
        set_size(size() - 1);
        return byte;
    }
    // The longest run of queued bytes that lies in one piece, for a write call.
    const std::uint8_t* front_run(std::size_t& length) const {
        const std::size_t size = this->size();
        length = size < buffer_.size() - head_ ? size : buffer_.size() - head_;
        return buffer_.data() + head_;
    }
    void drop_front(std::size_t count) {
        head_ = (head_ + count) % buffer_.size();
        set_size(size() - count);
    }
    void clear() {
        head_ = 0;
        set_size(0);
    }

  private:
    // One writer at a time (the lock holder): a plain store publishes the new fill.
    void set_size(std::size_t size) { size_.store(size, std::memory_order_relaxed); }

    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    std::atomic<std::size_t> size_{0};
};
