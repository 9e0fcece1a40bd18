/*
 * Picks, from a mount table's text, the mount points a user can browse. Each line is split on
 * spaces. Its source and mount point are unescaped, and the mount point is normalized by
 * clean_posix_path. is_browsable then judges the line by its source, type and place. Duplicates
 * are dropped and the rest are sorted by shown_before, with "/" put first whether or not the table
 * lists it.
 */
#include "form/mount_table.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "form/name_order.h"

namespace tovrik::form {

namespace {

// Block devices count as disks; these file systems are on disk-like sources too.
constexpr std::array<std::string_view, 7> kNetworkTypes = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "9p", "virtiofs"};
// Disk images of installed packages (snaps) and the like, not the user's data.
constexpr std::array<std::string_view, 2> kImageTypes = {"squashfs", "iso9660.snap"};
// Places of the system that a mounted disk may sit in without being the user's.
constexpr std::array<std::string_view, 8> kSystemAreas = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib", "/etc"};
// Removable media that desktops mount below /run.
constexpr std::string_view kRunMedia = "/run/media";

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool same_or_below(std::string_view path, std::string_view folder) {
    // The general test below would demand a slash right after the folder, which for "/" would mean
    // "//".
    if (folder == "/") return starts_with(path, "/");
    // Requiring a slash after the folder keeps "/runner" from counting as below "/run".
    return path == folder || (starts_with(path, folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& set, std::string_view value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The mount table writes space, tab, newline and backslash as \ooo octal escapes.
std::string unescape_mount_field(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash; otherwise the backslash is copied as an
        // ordinary character.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // "\040" gives 0*64 + 4*8 + 0 = 32, a space.
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool is_browsable(const std::string& source, const std::string& type, const std::string& mountPoint) {
    if (mountPoint == "/") return true;
    if (one_of(kImageTypes, type)) return false;
    const bool inSystemArea = std::any_of(kSystemAreas.begin(), kSystemAreas.end(),
                                          [&](std::string_view area) { return same_or_below(mountPoint, area); });
    // "/run/media" lies inside the "/run" system area, so removable media need this exception.
    if (inSystemArea && !same_or_below(mountPoint, kRunMedia)) return false;
    // The source must be a device node, the type a listed network one, or the source a "//host"
    // share with an smb type; tmpfs, proc and the like fail all three.
    return starts_with(source, "/dev/") || one_of(kNetworkTypes, type) || (starts_with(source, "//") && starts_with(type, "smb"));
}

}  // namespace

std::string clean_posix_path(const std::string& path) {
    std::vector<std::string> names;
    std::istringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        // Empty names come from the leading slash, doubled slashes and a trailing slash.
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // ".." at the root stays at the root, as "/.." is "/".
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    std::string clean;
    for (const std::string& name : names) clean += '/' + name;
    // Input made only of slashes, dots and ".." names, or empty input, gives "/".
    return clean.empty() ? "/" : clean;
}

std::vector<std::string> browsable_mount_points(std::string_view mountTableText) {
    std::vector<std::string> others;
    std::istringstream lines{std::string(mountTableText)};
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        for (std::string word; std::getline(words, word, ' ');) {
            if (!word.empty()) fields.push_back(word);
        }
        // A line with fewer than three fields has no type and is skipped.
        if (fields.size() < 3) continue;
        const std::string source = unescape_mount_field(fields[0]);
        const std::string mountPoint = clean_posix_path(unescape_mount_field(fields[1]));
        // The root is skipped here and inserted first after sorting, so it appears exactly once.
        if (mountPoint == "/" || !is_browsable(source, fields[2], mountPoint)) continue;
        if (std::find(others.begin(), others.end(), mountPoint) == others.end()) others.push_back(mountPoint);
    }
    std::sort(others.begin(), others.end(), shown_before);
    others.insert(others.begin(), "/");
    return others;
}

}  // namespace tovrik::form
