/*
 * Reads the service address, group identifiers and shared file locations from a bundle's keys,
 * with a default for each so no reader fails.
 */
#include "shared/config/configuration.h"

#include "platform/app_group_container.h"

namespace orvel {

URL baseURL(const Bundle& bundle) {
    if (auto text = bundle.string("OrvelBaseURL")) {
        // A value that does not parse or is not http or https falls back to the default instead of
        // failing.
        if (auto url = URL::parse(*text); url && url->isHTTP()) return *url;
    }
    // defaultBaseURL is a fixed https address, so this parse gives a URL.
    return *URL::parse(defaultBaseURL);
}

URL baseURL() { return baseURL(Bundle::main()); }

std::string appGroupIdentifier(const Bundle& bundle) { return bundle.string("OrvelAppGroup").value_or(""); }

std::string appGroupIdentifier() { return appGroupIdentifier(Bundle::main()); }

std::string keychainGroup(const Bundle& bundle) { return bundle.string("OrvelKeychainGroup").value_or(""); }

std::string keychainGroup() { return keychainGroup(Bundle::main()); }

std::filesystem::path sharedContainer(const Bundle& bundle) {
    // An empty group identifier or one with no usable container falls back to the private folder.
    if (auto container = appGroupContainer(appGroupIdentifier(bundle))) return *container;
    return privateFallbackFolder();
}

std::filesystem::path indexFileURL(const Bundle& bundle) { return sharedContainer(bundle) / indexFileRelativePath; }

std::filesystem::path indexFileURL() { return indexFileURL(Bundle::main()); }

std::filesystem::path refreshLockURL(const Bundle& bundle) { return sharedContainer(bundle) / refreshLockRelativePath; }

std::filesystem::path refreshLockURL() { return refreshLockURL(Bundle::main()); }

}  // namespace orvel
