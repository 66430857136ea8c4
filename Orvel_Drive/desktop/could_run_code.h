#pragma once

#include <filesystem>

namespace orvel::app {

// Whether handing `path` to the desktop's default program could run code
// rather than show a document: anything with an exec bit, desktop entries,
// scripts, executables, shared libraries and installer packages, judged by
// the name, the first bytes and the content type. Symbolic links are judged
// by their target; folders never count. A file that cannot be inspected
// counts, so that doubt reveals rather than runs.
[[nodiscard]] bool couldRunCode(const std::filesystem::path& path);

}  // namespace orvel::app
