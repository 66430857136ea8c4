/*
 * Supplies the production hooks. They are a system clock truncated to Date's precision, a page
 * opener that appends the path to the configured base URL, and application quit.
 */
#include "Orvel_Drive/views/popover/popover_hooks.h"

#include <QCoreApplication>

#include <chrono>
#include <optional>

#include "Orvel_Drive/desktop/web_page.h"
#include "common/http/url.h"
#include "shared/config/configuration.h"

namespace orvel::app {

PopoverHooks PopoverHooks::standard() {
    return {
        .now = [] { return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now()); },
        .openServicePage =
            [](const std::string& path) {
                // If the joined address does not parse, nothing opens; the result of opening the
                // page is ignored.
                if (std::optional<URL> page = URL::parse(appendingPath(baseURL(), path))) {
                    static_cast<void>(openWebPage(*page));
                }
            },
        .quit = [] { QCoreApplication::quit(); },
    };
}

}  // namespace orvel::app
