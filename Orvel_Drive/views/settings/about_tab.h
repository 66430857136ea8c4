#pragma once

#include <functional>

#include <QWidget>

#include "platform/bundle.h"

namespace orvel::app {

// The about tab: the logo, the product name, the version and build, a
// tagline, and links to the maker's site and the drive's web page.
class AboutTab : public QWidget {
    Q_OBJECT

public:
    // The maker's web site, the first link.
    static constexpr const char* makerURL = "https://orvel.app/";
    static constexpr const char* makerLabel = "orvel.app";

    // `openMakerSite` and `openDrive` open the two links in the browser.
    AboutTab(const Bundle& bundle, std::function<void()> openMakerSite, std::function<void()> openDrive,
             QWidget* parent = nullptr);
};

}  // namespace orvel::app
