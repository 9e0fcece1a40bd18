/*
 * Each function throws a FileError whose RunMessage names the step that failed (open, read, create
 * or write), the path and the cause, so none of them returns to its caller.
 */
#include "extract/file_error.h"

namespace tovrik {

void throw_open_error(const std::string& path, ErrorCause cause) {
    // The cause is taken by value and moved into the message.
    throw FileError({.kind = RunMessage::Kind::CannotOpen, .path = path, .cause = std::move(cause)});
}

void throw_read_error(const std::string& path, ErrorCause cause) {
    throw FileError({.kind = RunMessage::Kind::CannotRead, .path = path, .cause = std::move(cause)});
}

void throw_create_error(const std::string& path, ErrorCause cause) {
    throw FileError({.kind = RunMessage::Kind::CannotCreate, .path = path, .cause = std::move(cause)});
}

void throw_write_error(const std::string& path, ErrorCause cause) {
    throw FileError({.kind = RunMessage::Kind::CannotWrite, .path = path, .cause = std::move(cause)});
}

}  // namespace tovrik
