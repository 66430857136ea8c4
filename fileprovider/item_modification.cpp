#include "fileprovider/file_provider_extension.h"

namespace orvel {

// Modification is not built yet: the system hears that it is not supported.
FileProviderExtension::Modified FileProviderExtension::modify(const std::string&, const fp::Item&,
                                                              const fp::ItemVersion&, std::uint32_t,
                                                              const std::optional<std::filesystem::path>&,
                                                              const std::shared_ptr<fp::Progress>&) const {
    throw fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
}

}  // namespace orvel
