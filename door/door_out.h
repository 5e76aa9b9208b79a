#pragma once
// door_out: the game's formatted output stream. Every character reaches door_write, one at a
// time, before the write returns; a line end is CR LF and does not count for the "<More>" pause.

#include <ostream>
#include <streambuf>

class DoorOutBuffer : public std::streambuf {
  public:
    DoorOutBuffer();

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    void flush_buffer();
    char buffer_[128];
};

extern std::ostream door_out;
// Flushes after every write: `door_out << x << door_flush;` is not needed, writes are
// unit-buffered.
void door_out_open();
