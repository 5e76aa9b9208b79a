#include "door/door_out.h"

#include <string>

#include "door/terminal.h"

DoorOutBuffer::DoorOutBuffer() {
    setp(buffer_, buffer_ + sizeof buffer_);
}

void DoorOutBuffer::flush_buffer() {
    for (char* p = pbase(); p < pptr(); ++p) {
        if (*p == '\n') {
            // A line end is CR LF, passed on one character at a time like the rest.
            door_write("\r");
            door_write("\n");
        } else {
            door_write(std::string(1, *p));
        }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
}

DoorOutBuffer::int_type DoorOutBuffer::overflow(int_type ch) {
    flush_buffer();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int DoorOutBuffer::sync() {
    flush_buffer();
    return 0;
}

namespace {
DoorOutBuffer door_out_buffer;
}

std::ostream door_out(&door_out_buffer);

void door_out_open() {
    door_out.clear();
    door_out.setf(std::ios::unitbuf);
}
