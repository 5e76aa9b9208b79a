#pragma once
// The drop files real BBS hosts wrote for one remote caller (tests/fixtures/hosts/<host>/), byte
// for byte, and a way to change one line of them.

#include <string>

// The folder of one host's files, ending with "/".
std::string host_drop_file_dir(const std::string& host);
// One of them, as it was written.
std::string host_drop_file(const std::string& host, const std::string& name);
// The text with line `number` (from 1) replaced, every line end kept as it was.
std::string with_line(const std::string& text, int number, const std::string& replacement);
