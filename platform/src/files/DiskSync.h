#pragma once
// The folder sync behind plat::fsyncdir, for the layer's own writers that hold real paths.

#include <string>

namespace plat::detail {

// Puts the folder's list of names on the disk; 0, or -1 with errno set.
int SyncFolder(const std::string& path);

}  // namespace plat::detail
