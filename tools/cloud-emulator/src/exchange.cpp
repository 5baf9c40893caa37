/*
 * Parses the header lines and query string of a request as the server received it. SplitHeaderLine
 * is the one place that cuts a "Name: value" line; HeaderValues uses it here and the log's header
 * lookup uses it too. QueryParameters splits the raw query without percent-decoding.
 */
#include "exchange.h"

#include <strings.h>

namespace QuilloryCloud {

namespace {

// Strips only spaces and tabs at both ends; an all-blank string becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool SplitHeaderLine(const std::string& line, std::string* name, std::string* value) {
    const auto colon = line.find(':');
    // A line with no colon, or one that starts with a colon, is not a header, and callers skip it.
    if (colon == std::string::npos || colon == 0) return false;
    *name = line.substr(0, colon);
    *value = Trim(line.substr(colon + 1));
    return true;
}

std::vector<std::string> Request::HeaderValues(const std::string& wanted) const {
    std::vector<std::string> values;
    std::string name, value;
    for (const auto& line : headerLines)
        if (SplitHeaderLine(line, &name, &value) && strcasecmp(name.c_str(), wanted.c_str()) == 0)
            values.push_back(value);
    return values;
}

std::map<std::string, std::string> Request::QueryParameters() const {
    std::map<std::string, std::string> parameters;
    std::size_t start = 0;
    // The <= lets an empty query, or one ending in "&", run once more on an empty piece, which is
    // skipped. For "a=1&&b&a=2" this gives a="1" and b="": empty pieces are dropped, a name
    // without "=" gets an empty value, and emplace keeps the first a.
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string piece = query.substr(start, end - start);
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            const std::string name = piece.substr(0, equals);
            const std::string value =
                equals == std::string::npos ? std::string() : piece.substr(equals + 1);
            parameters.emplace(name, value);
        }
        // After the last piece, end equals the size, so start moves one past it and the loop
        // stops.
        start = end + 1;
    }
    return parameters;
}

}  // namespace QuilloryCloud
