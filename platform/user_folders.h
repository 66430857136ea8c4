#pragma once

#include <filesystem>

// The user's base folders after the XDG base-directory rules; they stand in
// for the per-user locations the desktop platform's file manager hands out.
namespace orvel {

// $HOME, or the home folder of the user's account entry when HOME is unset
// or not absolute.
[[nodiscard]] std::filesystem::path homeFolder();

// $XDG_DATA_HOME when absolute, else ~/.local/share.
[[nodiscard]] std::filesystem::path dataHome();

// $XDG_CONFIG_HOME when absolute, else ~/.config.
[[nodiscard]] std::filesystem::path configHome();

// $XDG_CACHE_HOME when absolute, else ~/.cache.
[[nodiscard]] std::filesystem::path cacheHome();

}  // namespace orvel
