#pragma once

#include <QImage>

// Tests: tests/Orvel_Drive/views/components/pictures_test.cpp.
namespace orvel::app {

// The drawn product mark, `pixels` square on a transparent background: the
// source of the bundle's "orvel-256.png".
[[nodiscard]] QImage logoArtwork(int pixels);

}  // namespace orvel::app
