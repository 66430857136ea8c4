#include "fileprovider/file_provider_extension.h"

namespace orvel {

// Creation is not built yet: the system hears that it is not supported.
ServerPlace FileProviderExtension::serverPlace(const ItemRef&) const {
    throw fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
}

DriveItem FileProviderExtension::create(const fp::Item&, const std::optional<std::filesystem::path>&, std::uint32_t,
                                        const std::shared_ptr<fp::Progress>&, const std::optional<std::string>&) const {
    throw fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
}

}  // namespace orvel
