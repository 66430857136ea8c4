/*
 * Stores, reads and deletes binary secrets in the desktop Secret Service through libsecret, keyed
 * by three string attributes. Each public call first builds the attribute table, which rejects bad
 * text before any D-Bus traffic. It then checks over D-Bus that the default collection exists and
 * is unlocked, and only after that calls libsecret's synchronous password functions. GLib errors
 * are held in an ErrorSlot, mapped to a Status by statusFor and thrown as SecretStoreError. Owning
 * wrappers release every GLib object on every path.
 */
#include "platform/keychain/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "common/text/unicode.h"
#include "platform/keychain/secret_status.h"

namespace orvel::secret {
namespace {

// Lets unique_ptr call a GLib release function. Small wrappers such as unrefValue adapt functions
// whose parameter is not a T*.
template <typename T, void (*release)(T*)>
struct Releaser {
    void operator()(T* pointer) const noexcept { release(pointer); }
};
using HashTablePtr = std::unique_ptr<GHashTable, Releaser<GHashTable, g_hash_table_unref>>;
using VariantPtr = std::unique_ptr<GVariant, Releaser<GVariant, g_variant_unref>>;
void unrefValue(SecretValue* value) { secret_value_unref(value); }
using ValuePtr = std::unique_ptr<SecretValue, Releaser<SecretValue, unrefValue>>;
void unrefService(SecretService* service) { g_object_unref(service); }
using ServicePtr = std::unique_ptr<SecretService, Releaser<SecretService, unrefService>>;

// The GError a call may leave, freed with the slot.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() {
        if (error_) g_error_free(error_);
    }
    // GLib requires the GError* to be null when it is handed to a call, so each slot serves one
    // call.
    GError** out() noexcept { return &error_; }
    const GError* get() const noexcept { return error_; }

private:
    GError* error_ = nullptr;
};

// Locked and missing items are mapped from SECRET_ERROR. An IO error other than a D-Bus error
// means the bus could not be reached. D-Bus errors for a service that is missing, silent or failed
// to start mean notAvailable. Anything else is serviceFailed.
Status statusFor(const GError& error) noexcept {
    if (error.domain == SECRET_ERROR) {
        switch (error.code) {
            case SECRET_ERROR_IS_LOCKED: return Status::locked;
            case SECRET_ERROR_NO_SUCH_OBJECT: return Status::itemNotFound;
            default: return Status::serviceFailed;
        }
    }
    if (error.domain == G_IO_ERROR) {
        return error.code == G_IO_ERROR_DBUS_ERROR ? Status::serviceFailed : Status::notAvailable;
    }
    if (error.domain == G_DBUS_ERROR) {
        switch (error.code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FORK_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND: return Status::notAvailable;
            default: return Status::serviceFailed;
        }
    }
    return Status::serviceFailed;
}

// The fallback is used only when a call failed without setting an error.
[[noreturn]] void fail(const ErrorSlot& error, Status fallback = Status::serviceFailed) {
    throw SecretStoreError(error.get() ? statusFor(*error.get()) : fallback);
}

// Built once as a function-local static. The zero-initialized attribute after "group" ends the
// list for libsecret.
const SecretSchema* itemSchema() {
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = "org.orvel.Drive.Secret";
        value.flags = SECRET_SCHEMA_NONE;
        value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[2] = {"group", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return &schema;
}

// The attribute table libsecret matches on; it points into `item`.
HashTablePtr attributeTable(const ItemAttributes& item) {
    // All three are checked before the table is built, so a bad attribute throws badParameter
    // before the service is contacted. A NUL would cut the C string that libsecret sees.
    for (const std::string* text : {&item.service, &item.account, &item.group}) {
        if (!unicode::isValidUTF8(*text) || text->find('\0') != std::string::npos) {
            throw SecretStoreError(Status::badParameter);
        }
    }
    // The table frees neither keys nor values: keys are literals and values point into item, so
    // item must outlive the table.
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    auto put = [&](const char* name, const std::string& text) {
        g_hash_table_insert(table.get(), const_cast<char*>(name), const_cast<char*>(text.c_str()));
    };
    put("service", item.service);
    put("account", item.account);
    put("group", item.group);
    return table;
}

VariantPtr callService(GDBusProxy* proxy, const char* objectPath, const char* interface, const char* method,
                       GVariant* parameters, const char* replyType) {
    ErrorSlot error;
    // -1 asks for GDBus's default timeout. A null reply with no error set becomes notAvailable.
    GVariant* reply = g_dbus_connection_call_sync(g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy),
                                                  objectPath, interface, method, parameters, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out());
    if (!reply) fail(error, Status::notAvailable);
    return VariantPtr(reply);
}

// libsecret reads a locked or missing keyring as "no item"; the programs
// would take that for "signed out". So the default collection must be there
// and unlocked before any call.
void requireUnlockedDefaultCollection() {
    ErrorSlot error;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service) fail(error, Status::notAvailable);
    auto* proxy = G_DBUS_PROXY(service.get());

    // The service answers "/" when no collection is the default, which counts as no keyring.
    VariantPtr alias = callService(proxy, g_dbus_proxy_get_object_path(proxy), "org.freedesktop.Secret.Service",
                                   "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    const char* collection = nullptr;
    // "&o" borrows the path from alias, so collection is valid only while alias lives.
    g_variant_get(alias.get(), "(&o)", &collection);
    if (std::string_view(collection) == "/") throw SecretStoreError(Status::notAvailable);

    VariantPtr reply = callService(proxy, collection, "org.freedesktop.DBus.Properties", "Get",
                                   g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
    GVariant* boxed = nullptr;
    // "(v)" yields a new reference to the boxed value, which locked then owns and releases.
    g_variant_get(reply.get(), "(v)", &boxed);
    VariantPtr locked(boxed);
    // A Locked property that is not a boolean cannot be read, so it counts as a service failure.
    if (!g_variant_is_of_type(locked.get(), G_VARIANT_TYPE_BOOLEAN)) throw SecretStoreError(Status::serviceFailed);
    if (g_variant_get_boolean(locked.get())) throw SecretStoreError(Status::locked);
}

}  // namespace

// Returns nullopt both for a missing-item error and for a null value with no error.
std::optional<std::string> SecretServiceStore::load(const ItemAttributes& item) {
    HashTablePtr attributes = attributeTable(item);
    requireUnlockedDefaultCollection();
    ErrorSlot error;
    ValuePtr value(secret_password_lookupv_binary_sync(itemSchema(), attributes.get(), nullptr, error.out()));
    // The other program may delete the item between the search and the read: that is no item, not a failure.
    if (error.get() && statusFor(*error.get()) == Status::itemNotFound) return std::nullopt;
    if (error.get()) fail(error);
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Built from pointer and length, so a secret containing NUL bytes comes back whole.
    return std::string(bytes, length);
}

void SecretServiceStore::store(const ItemAttributes& item, std::string_view label, std::string_view bytes) {
    HashTablePtr attributes = attributeTable(item);
    requireUnlockedDefaultCollection();
    // An empty secret is given "" because data() of an empty view may be null. The explicit size
    // lets NUL bytes be stored.
    ValuePtr value(secret_value_new(bytes.empty() ? "" : bytes.data(), static_cast<gssize>(bytes.size()),
                                    "application/octet-stream"));
    // libsecret takes a NUL-terminated label, which a string_view need not be.
    const std::string labelText(label);
    ErrorSlot error;
    if (!secret_password_storev_binary_sync(itemSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                            labelText.c_str(), value.get(), nullptr, error.out())) {
        fail(error);
    }
}

void SecretServiceStore::remove(const ItemAttributes& item) {
    HashTablePtr attributes = attributeTable(item);
    requireUnlockedDefaultCollection();
    ErrorSlot error;
    // FALSE without an error means there was nothing to delete.
    if (!secret_password_clearv_sync(itemSchema(), attributes.get(), nullptr, error.out()) && error.get()) {
        // Removing an item that is already gone succeeds.
        if (statusFor(*error.get()) != Status::itemNotFound) fail(error);
    }
}

}  // namespace orvel::secret
