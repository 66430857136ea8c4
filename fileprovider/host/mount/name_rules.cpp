#include "fileprovider/host/mount/name_rules.h"

#include <cerrno>
#include <optional>
#include <string>

#include "common/text/unicode.h"
#include "core/naming/naming.h"
#include "fileprovider/host/fetched_file.h"
#include "fileprovider/refused_names.h"

namespace orvel::host {

int nameRefusal(std::string_view name) {
    if (name.size() > longestName) return ENAMETOOLONG;
    if (!unicode::isValidUTF8(name)) return EILSEQ;
    // A name the service keeps only in another form would be renamed after
    // its upload, and the program's own name would be gone.
    const std::optional<std::string> sent = Naming::serverName(name);
    if (!sent || *sent != name) return EINVAL;
    // So would a name the mount can show only in another form.
    if (candidateName(name, 1) != name) return EINVAL;
    if (isRefusedName(name)) return EINVAL;
    return 0;
}

}  // namespace orvel::host
