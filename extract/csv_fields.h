#pragma once
// Where the fields of a CSV line begin and end, and what a field's text is:
// one splitter for cutting lines down to columns, for naming the columns and
// for matching whole fields.
//
// Plainly, every "," separates. Quoted, fields are read as a spreadsheet
// writes them: a field that begins with a double quote runs to the quote
// that closes it, commas between them included, and "" within stands for one
// quote; what follows the closing quote up to the next comma still belongs to
// the field. A quote that never closes runs to the line's end; a quote inside
// a field that does not begin with one is an ordinary character. Lines end
// where they always end: a CR or LF between quotes ends the line all the same.
//
// "," and '"' are below every trail byte of CP932 and no part of a UTF-8
// character of more than one byte, so the bytes are read as they come.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrik {

// Reads a field a byte at a time and tells what each byte is to it.
class FieldReader {
public:
    enum class Role {
        Text,       // part of the field's text
        Quote,      // a double quote that is no part of the text
        Separator,  // the comma that ends the field; the next byte begins the next one
    };

    explicit FieldReader(bool quoted) : quoted_(quoted) {}

    Role take(char c) {
        switch (state_) {
        case State::Start:
            if (c == ',') return Role::Separator;
            if (c == '"' && quoted_) {
                state_ = State::InQuotes;
                return Role::Quote;
            }
            state_ = State::Plain;
            return Role::Text;
        case State::Plain:
            break;
        case State::InQuotes:
            if (c == '"') state_ = State::QuoteInQuotes;
            return c == '"' ? Role::Quote : Role::Text;
        case State::QuoteInQuotes:
            // The quote before closed the field's quotes, or was the first of "".
            if (c == '"') {
                state_ = State::InQuotes;
                return Role::Text;
            }
            state_ = State::Plain;
            break;
        }
        if (c != ',') return Role::Text;
        state_ = State::Start;
        return Role::Separator;
    }

    // Back to the start of a field (a new line).
    void reset() { state_ = State::Start; }

private:
    enum class State { Start, Plain, InQuotes, QuoteInQuotes };
    bool quoted_;
    State state_ = State::Start;
};

// Where the field that begins at `start` ends: the position of the comma
// after it, or npos when it runs to the line's end.
std::size_t field_end(std::string_view line, std::size_t start, bool quoted);

// Appends the text of a field (its bytes from where it begins to before the
// comma that ends it): the field itself, or read quoted, without the quotes
// that are no part of it.
void append_field_text(std::string_view field, bool quoted, std::string& out);

// Calls each(field) for every field of the line, in order, as the line's own
// bytes (quotes and all): a line without a comma is one field, an empty line
// one empty field. each returns false to stop.
template <class Each>
void for_each_field(std::string_view line, bool quoted, Each&& each) {
    for (std::size_t start = 0;;) {
        const std::size_t end = field_end(line, start, quoted);
        if (!each(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace tovrik
