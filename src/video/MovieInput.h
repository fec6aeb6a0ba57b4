#pragma once
// A movie's bytes for the decoder: a loose file, or a stored archive entry
// read in place and deciphered as it is read (no copy is made for it).
#include <filesystem>
#include <memory>

#include "files/Archive.h"
#include "video/VideoBackend.h"

namespace tolv {

// Null when the file cannot be opened.
std::unique_ptr<MovieInput> OpenMovieFile(const std::filesystem::path& path);
// A stored (type 0) entry; null when it cannot be true of its archive.
std::unique_ptr<MovieInput> OpenMovieEntry(const ArchiveAccess& a, const FoundEntry& found);

}  // namespace tolv
