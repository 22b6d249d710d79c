#pragma once
// The sockets of named mutexes: owners receive broadcasts of registered messages from later
// processes of the same name.

#include <string>

#include "platform/w32/types.h"

namespace w32::host {

// Sends a registered message (by name) to the owner of every named mutex this process found
// taken. Any thread.
void BroadcastToInstanceOwners(const std::string& name, WPARAM wParam, LPARAM lParam);

// Posts the messages that arrived on the sockets of the mutexes this process owns (main thread).
void ServiceInstanceSocket();

// The file name (without folder) used for a mutex name and suffix, safe for the folder and
// short enough for a socket path below `folder`.
std::string InstanceFileName(const std::string& folder, const std::string& name,
                             const std::string& suffix);

// Parses a broadcast datagram; false for anything malformed.
bool ParseInstanceDatagram(const unsigned char* bytes, std::size_t size, std::string* name,
                           WPARAM* wParam, LPARAM* lParam);

}  // namespace w32::host
