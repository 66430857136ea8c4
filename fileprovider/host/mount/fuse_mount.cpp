#include "fileprovider/host/mount/fuse_mount.h"

#include <fuse.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "fileprovider/host/host_error.h"

namespace orvel::host {
namespace {

// What every request reaches through the kernel's private data.
struct Served {
    MountedDrive& drive;
    const std::function<void(std::string_view)>& folderOpened;
};

Served& servedOfRequest() { return *static_cast<Served*>(fuse_get_context()->private_data); }
MountedDrive& driveOfRequest() { return servedOfRequest().drive; }

void* initialize(fuse_conn_info* connection, fuse_config* config) {
    // Attributes are the replica table's; the kernel keeps them a second.
    config->entry_timeout = 1.0;
    config->attr_timeout = 1.0;
    config->negative_timeout = 0;
    // A file removed while open is renamed to a hidden name by libfuse and
    // answers there until its last descriptor closes (see MountedDrive::rename):
    // fstat, reads and writes go on working, as on a local disk.
    config->hard_remove = 0;
    // O_TRUNC arrives with the open, so a file rewritten whole is one edit,
    // not an emptied file sent first.
    if ((connection->capable & FUSE_CAP_ATOMIC_O_TRUNC) != 0) connection->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    // A file opened again while its size and modification time in the table
    // stay the same keeps what the kernel cached of it, so reading it again
    // costs no request. Checked against the table at every open, after any
    // download the open itself made.
    config->auto_cache = 1;
    // Reads are spliced from the cached file into the reply, not copied
    // through a buffer of ours; more of the kernel's read-ahead may be in
    // flight at once.
    if ((connection->capable & FUSE_CAP_SPLICE_WRITE) != 0) connection->want |= FUSE_CAP_SPLICE_WRITE;
    if ((connection->capable & FUSE_CAP_SPLICE_MOVE) != 0) connection->want |= FUSE_CAP_SPLICE_MOVE;
    connection->max_background = 64;
    connection->congestion_threshold = 48;
    config->ac_attr_timeout_set = 1;
    config->ac_attr_timeout = 0;
    return fuse_get_context()->private_data;
}

OpenFile& openFileOf(const fuse_file_info& file) {
    return *reinterpret_cast<OpenFile*>(static_cast<std::uintptr_t>(file.fh));
}

void keep(fuse_file_info& file, std::unique_ptr<OpenFile> opened) {
    file.fh = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(opened.release()));
}

// A request on an open file that has no path is answered through its descriptor.
int getAttributes(const char* path, struct stat* status, fuse_file_info* file) {
    if (!path) return file ? driveOfRequest().attributes(openFileOf(*file), *status) : -ESTALE;
    return driveOfRequest().attributes(path, *status);
}

// What an open folder lists: taken when it is read from the start and
// handed out from there, so that a large folder is built once per listing
// and not once for every page the kernel asks for.
struct FolderListing {
    bool taken = false;
    std::vector<std::pair<std::string, struct stat>> entries;
};

FolderListing& listingOf(const fuse_file_info& folder) {
    return *reinterpret_cast<FolderListing*>(static_cast<std::uintptr_t>(folder.fh));
}

int openFolder(const char* /*path*/, fuse_file_info* folder) {
    folder->fh = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(new (std::nothrow) FolderListing));
    return folder->fh == 0 ? -ENOMEM : 0;
}

int releaseFolder(const char* /*path*/, fuse_file_info* folder) {
    delete &listingOf(*folder);
    return 0;
}

// Entries go out with their offsets, page by page as the kernel asks: only
// then does libfuse hand their attributes to the kernel (READDIRPLUS), so
// that `ls -l` of a large folder costs a few requests instead of one lookup
// per entry.
int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* folder,
               fuse_readdir_flags flags) {
    FolderListing& listing = listingOf(*folder);
    if (offset == 0 || !listing.taken) {
        if (const auto& folderOpened = servedOfRequest().folderOpened) folderOpened(path);
        listing.entries.clear();
        if (const int result = driveOfRequest().list(path, listing.entries); result != 0) return result;
        listing.taken = true;
    }
    const std::vector<std::pair<std::string, struct stat>>& entries = listing.entries;
    const auto withAttributes = (flags & FUSE_READDIR_PLUS) != 0 ? FUSE_FILL_DIR_PLUS : fuse_fill_dir_flags{};
    // "." and ".." take the offsets 1 and 2; the entries follow.
    for (off_t next = offset; next < static_cast<off_t>(entries.size()) + 2; ++next) {
        int full = 0;
        if (next < 2) {
            full = fill(buffer, next == 0 ? "." : "..", nullptr, next + 1, fuse_fill_dir_flags{});
        } else {
            const auto& entry = entries[static_cast<std::size_t>(next - 2)];
            full = fill(buffer, entry.first.c_str(), &entry.second, next + 1, withAttributes);
        }
        if (full != 0) break;
    }
    return 0;
}

int openFile(const char* path, fuse_file_info* file) {
    std::unique_ptr<OpenFile> opened;
    if (const int result = driveOfRequest().open(path, file->flags, opened); result != 0) return result;
    keep(*file, std::move(opened));
    return 0;
}

int createFile(const char* path, mode_t /*mode*/, fuse_file_info* file) {
    std::unique_ptr<OpenFile> opened;
    if (const int result = driveOfRequest().create(path, file->flags, opened); result != 0) return result;
    keep(*file, std::move(opened));
    return 0;
}

int writeFile(const char* /*path*/, const char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    return driveOfRequest().write(openFileOf(*file), buffer, size, offset);
}

int truncateFile(const char* path, off_t size, fuse_file_info* file) {
    if (file) return driveOfRequest().truncate(openFileOf(*file), size);
    if (!path) return -ESTALE;
    return driveOfRequest().truncate(path, size);
}

int synchronizeFile(const char* /*path*/, int /*dataOnly*/, fuse_file_info* file) {
    return driveOfRequest().synchronize(openFileOf(*file));
}

int makeFolder(const char* path, mode_t /*mode*/) { return driveOfRequest().makeFolder(path); }
int removeFile(const char* path) { return driveOfRequest().removeFile(path); }
int removeFolder(const char* path) { return driveOfRequest().removeFolder(path); }
int renameItem(const char* from, const char* to, unsigned int flags) {
    return driveOfRequest().rename(from, to, flags);
}

// The service keeps no modes, owners or times of its own choosing: taken
// and forgotten, so that programs which set them (cp -p, touch) go on.
int changeMode(const char* /*path*/, mode_t /*mode*/, fuse_file_info* /*file*/) { return 0; }
int changeOwner(const char* /*path*/, uid_t /*owner*/, gid_t /*group*/, fuse_file_info* /*file*/) { return 0; }
int changeTimes(const char* /*path*/, const timespec /*times*/[2], fuse_file_info* /*file*/) { return 0; }

// The bytes of a read as a piece of the open descriptor (local edit or
// cached file), for libfuse to splice into the reply.
int readFileBuffer(const char* /*path*/, fuse_bufvec** out, std::size_t size, off_t offset, fuse_file_info* file) {
    auto* vector = static_cast<fuse_bufvec*>(std::malloc(sizeof(fuse_bufvec)));
    if (!vector) return -ENOMEM;
    *vector = FUSE_BUFVEC_INIT(size);
    vector->buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK | FUSE_BUF_FD_RETRY);
    vector->buf[0].fd = openFileOf(*file).descriptor.get();
    vector->buf[0].pos = offset;
    *out = vector;
    return 0;
}

int releaseFile(const char* /*path*/, fuse_file_info* file) {
    driveOfRequest().release(std::unique_ptr<OpenFile>(&openFileOf(*file)));
    return 0;
}

fuse_operations operations() {
    fuse_operations table{};
    table.init = initialize;
    table.getattr = getAttributes;
    table.opendir = openFolder;
    table.readdir = readFolder;
    table.releasedir = releaseFolder;
    table.open = openFile;
    table.read_buf = readFileBuffer;
    table.release = releaseFile;
    table.create = createFile;
    table.write = writeFile;
    table.truncate = truncateFile;
    // No flush: a close has nothing to hand over that a write has not
    // already, and without one the kernel stops asking at every close.
    table.fsync = synchronizeFile;
    table.mkdir = makeFolder;
    table.unlink = removeFile;
    table.rmdir = removeFolder;
    table.rename = renameItem;
    table.chmod = changeMode;
    table.chown = changeOwner;
    table.utimens = changeTimes;
    return table;
}

struct ArgumentsDeleter {
    void operator()(fuse_args* arguments) const {
        fuse_opt_free_args(arguments);
        delete arguments;
    }
};
struct FuseDeleter {
    void operator()(fuse* filesystem) const { fuse_destroy(filesystem); }
};

}  // namespace

void serveMount(MountedDrive& drive, const std::filesystem::path& folder, const std::function<void()>& mounted,
                const std::function<void(std::string_view)>& folderOpened) {
    Served served{drive, folderOpened};
    std::unique_ptr<fuse_args, ArgumentsDeleter> arguments(new fuse_args(FUSE_ARGS_INIT(0, nullptr)));
    for (const char* argument : {"OrvelDriveFileProvider", "-o", "fsname=orvel-drive,subtype=orvel-drive"}) {
        if (fuse_opt_add_arg(arguments.get(), argument) != 0) throw HostError("out of memory");
    }
    const fuse_operations table = operations();
    std::unique_ptr<fuse, FuseDeleter> filesystem(fuse_new(arguments.get(), &table, sizeof table, &served));
    if (!filesystem) throw HostError("the mount could not be set up");
    if (fuse_mount(filesystem.get(), folder.c_str()) != 0) {
        throw HostError("could not mount at " + folder.string() +
                        " (is /dev/fuse there, fusermount3 installed, and the folder empty?)");
    }
    fuse_session* session = fuse_get_session(filesystem.get());
    if (fuse_set_signal_handlers(session) != 0) {
        fuse_unmount(filesystem.get());
        throw HostError("the signal handlers could not be set");
    }
    mounted();
    fuse_loop_config config{};
    config.clone_fd = 0;
    config.max_idle_threads = 10;
    const int result = fuse_loop_mt(filesystem.get(), &config);
    fuse_remove_signal_handlers(session);
    fuse_unmount(filesystem.get());
    if (result < 0) throw HostError("the mount stopped on an error");
}

}  // namespace orvel::host
