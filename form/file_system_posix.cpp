// The model's file-system calls on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "form/file_system.h"
#include "form/mount_table.h"

namespace tovrik::form {

namespace {

class PosixFileSystem : public FileSystem {
public:
    explicit PosixFileSystem(std::string mountTablePath) : mountTablePath_(std::move(mountTablePath)) {}

    char separator() const override { return '/'; }

    std::string cleanAbsolutePath(const std::string& path) const override {
        std::string full = path;
        if (full.empty() || full.front() != '/') {
            char here[PATH_MAX];
            // If getcwd fails, for instance because the path is past PATH_MAX, "/" becomes the
            // base.
            full = std::string(::getcwd(here, sizeof here) ? here : "/") + '/' + full;
        }
        return clean_posix_path(full);
    }

    std::string rootOf(const std::string&) const override { return "/"; }

    bool folderIsReadable(const std::string& folder) const override {
        struct stat st {};
        // stat follows links, so a link to a folder counts. R_OK lets the folder be listed, and
        // X_OK lets it be entered.
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), R_OK | X_OK) == 0;
    }

    std::vector<FolderEntry> entries(const std::string& folder) const override {
        std::vector<FolderEntry> found;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return found;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name(entry->d_name);
            if (name.empty() || name.front() == '.') continue;  // ".", ".." and hidden names
            // By the folder's descriptor: a full path past PATH_MAX still has its entries.
            struct stat st {};
            // Flag 0 follows links, so a link is marked as what it points to. An entry whose stat
            // fails, such as a broken link, is left out. Entries come in readdir's order,
            // unsorted.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) continue;
            found.push_back({name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
        }
        ::closedir(dir);
        return found;
    }

    std::vector<std::string> drives() const override {
        std::ifstream table(mountTablePath_, std::ios::binary);
        // A table that cannot be opened reads as empty text.
        const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
        std::vector<std::string> found;
        for (const std::string& mountPoint : browsable_mount_points(text)) {
            // Single files are bind-mounted too (containers do it); only folders are drives.
            struct stat st {};
            if (mountPoint == "/" || (::stat(mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) found.push_back(mountPoint);
        }
        return found;
    }

    std::string programFolder() const override {
        char target[PATH_MAX];
        // readlink writes no terminating zero and cuts a long target without saying so. A size
        // that fills the buffer may have been cut, so only a shorter one is taken; otherwise the
        // current folder is returned.
        const ssize_t size = ::readlink("/proc/self/exe", target, sizeof target);
        if (size > 0 && static_cast<std::size_t>(size) < sizeof target) {
            return parent_folder(*this, std::string(target, static_cast<std::size_t>(size)));
        }
        return cleanAbsolutePath(".");
    }

private:
    std::string mountTablePath_;
};

}  // namespace

const FileSystem& native_file_system(const std::string& mountTablePath) {
    // One for each mount table asked for, kept for the program's life.
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<PosixFileSystem>> made;
    const std::lock_guard<std::mutex> lock(guard);
    // The lock covers threads making their first calls at once. Nothing is erased from the map, so
    // every reference handed out stays valid.
    auto& fs = made[mountTablePath];
    if (!fs) fs = std::make_unique<PosixFileSystem>(mountTablePath);
    return *fs;
}

}  // namespace tovrik::form
