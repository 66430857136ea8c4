#pragma once

#include <QImage>

namespace orvel::app {

// The drawn product mark, `pixels` square on a transparent background: the
// source of the bundle's "orvel-256.png".
[[nodiscard]] QImage logoArtwork(int pixels);

}  // namespace orvel::app
