// Two names of one terminal or stream are one stream; different ones are not; what cannot be
// looked at may be any of them.

#include "platform/stream_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// Gives each test two separate pseudo-terminals and a connected socket pair. The descriptors start
// at -1 because TearDown runs even when an assertion stops SetUp half way, and close(-1) merely
// fails.
class StreamIdentityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(openpty(&other_master_, &other_slave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0);
    }
    void TearDown() override {
        for (int fd : {master_, slave_, other_master_, other_slave_, sockets_[0], sockets_[1]})
            close(fd);
    }
    int master_ = -1, slave_ = -1, other_master_ = -1, other_slave_ = -1;
    int sockets_[2] = {-1, -1};
};

TEST_F(StreamIdentityTest, EveryNameOfOneTerminalIsThatTerminal) {
    const StreamIdentity terminal = identity_of_descriptor(slave_);
    ASSERT_EQ(terminal.kind, StreamIdentity::Kind::device);
    const int copy = dup(slave_);
    // O_NOCTTY keeps this open from making the terminal the controlling terminal of the test
    // process.
    const int reopened = open(ttyname(slave_), O_RDWR | O_NOCTTY);
    // The second name is a link in /proc that leads to the terminal, so a path has to be judged by
    // what it finally reaches and not by its spelling.
    const std::string names[] = {ttyname(slave_), "/proc/self/fd/" + std::to_string(slave_)};
    EXPECT_TRUE(may_be_same_stream(identity_of_descriptor(copy), terminal));
    EXPECT_TRUE(may_be_same_stream(identity_of_descriptor(reopened), terminal));
    for (const std::string& name : names)
        EXPECT_TRUE(may_be_same_stream(identity_of_path(name), terminal)) << name;
    close(copy);
    close(reopened);
}

TEST_F(StreamIdentityTest, DifferentStreamsAreTold) {
    const StreamIdentity terminal = identity_of_descriptor(slave_);
    EXPECT_FALSE(may_be_same_stream(identity_of_descriptor(other_slave_), terminal));
    EXPECT_FALSE(may_be_same_stream(identity_of_descriptor(sockets_[0]), terminal));
    // The two ends are connected to each other, yet each is a stream of its own.
    EXPECT_FALSE(may_be_same_stream(identity_of_descriptor(sockets_[0]),
                                    identity_of_descriptor(sockets_[1])));
    EXPECT_FALSE(may_be_any_of(
        terminal, {identity_of_descriptor(other_slave_), identity_of_descriptor(sockets_[1])}));
}

TEST_F(StreamIdentityTest, WhatCannotBeLookedAtMayBeAnything) {
    // Duplicating and closing yields a number that was valid a moment ago and now names no open
    // descriptor.
    const int closed = dup(slave_);
    close(closed);
    for (const StreamIdentity& unknown :
         {identity_of_descriptor(closed), identity_of_path("/nonexistent/tty")}) {
        EXPECT_EQ(unknown.kind, StreamIdentity::Kind::unknown);
        EXPECT_TRUE(may_be_same_stream(unknown, identity_of_descriptor(sockets_[0])));
    }
    // A default StreamIdentity is of unknown kind, and one such entry in the list is enough for a
    // match.
    EXPECT_TRUE(may_be_any_of(identity_of_descriptor(slave_), {StreamIdentity{}}));
}

}  // namespace
