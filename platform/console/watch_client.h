#pragma once
// The sysop's side of a watched call, run in the door directory: attaching to a node's console
// on the sysop's own terminal, and the list of the nodes serving calls there.

#include <string>

// Attaches to node `node` until the sysop detaches or the call ends. False, with the reason
// said on standard error, when it cannot.
bool watch_attach(unsigned node);
// The nodes serving calls here, one line each: node, caller, minutes left, since when; for
// scripts as tab-separated fields without a heading. False when the directory cannot be read.
bool watch_list_nodes(bool for_scripts);
