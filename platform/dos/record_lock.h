#pragma once
// The lock that every node of one door directory takes around each change of a shared game file:
// an exclusive POSIX record lock over the whole of a lock file, as SHARE's record locking served
// the nodes of a DOS network. Open file description locks where the kernel has them (each open
// is its own owner, so two opens in one process exclude each other too), process-owned fcntl
// locks otherwise. Both hold across machines that share the directory over NFS, and the kernel
// releases them when the holder dies, however it dies, so a killed node never blocks the others.

#include <cstdint>
#include <string_view>

struct RecordLock {
    int fd = -1;
    // The wall-clock second at which the lock was granted: under this lock nothing has been
    // written since, so a temporary file older than that belongs to a writer that is gone.
    std::int64_t granted_at = 0;
};

// Takes the lock on the file `name` (a DOS name, created when missing, readable and writable by
// those who may write the game files alone; a symlink is followed, so door directories can share
// one lock, unless somebody else planted it), sleeping in the kernel until it is free or
// `timeout_ms` of real time have passed. Returns 0 or a DOS error number: LOCK_VIOLATION when the
// wait ran out, or at once when a read lock holds it (no node takes one), after a line on
// standard error that says so.
int record_lock_take(std::string_view name, std::int64_t timeout_ms, RecordLock& lock);
void record_lock_release(RecordLock& lock);

// Tests: process-owned fcntl locks, as on a kernel without open file description locks.
void record_lock_use_process_locks(bool use);
