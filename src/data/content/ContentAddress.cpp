/*
 * Joins addresses by cutting them into parts, resolving the parts and writing them back as text.
 * In ResolveReference, Split cuts both the base and the reference, Merge and RemoveDotSegments
 * work out the path, and Recompose builds the result. BuildContentAddress runs this twice, with
 * the first result as the base of the second. An absent part and an empty one stay different all
 * the way through, so a bare "?" survives. FormatPath stands apart and only replaces text.
 */
#include "data/content/ContentAddress.h"

#include "base/Log.h"

#include <cctype>

namespace pg::content {
namespace {

// The five parts of a reference (RFC 3986, appendix B); a part that is absent is none.
struct UriParts {
    std::optional<std::string> Scheme;
    std::optional<std::string> Authority;
    std::string Path;
    std::optional<std::string> Query;
    std::optional<std::string> Fragment;
};

bool IsSchemeText(std::string_view s) {
    // The character functions are undefined for negative values, which a plain char can hold,
    // hence the casts.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

UriParts Split(std::string_view text) {
    UriParts parts;
    // The fragment is cut off before the query is looked for, as it may contain "?" itself:
    // "a#b?c" has the fragment "b?c" and no query.
    std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        parts.Fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        parts.Query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    std::size_t colon = text.find(':');
    std::size_t slash = text.find('/');
    // A colon after the first slash belongs to the path, so "library/a:b" has no scheme.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash) &&
        IsSchemeText(text.substr(0, colon))) {
        parts.Scheme = std::string(text.substr(0, colon));
        text = text.substr(colon + 1);
    }
    if (text.starts_with("//")) {
        text = text.substr(2);
        std::size_t end = text.find('/');
        // Without a further slash, end is npos and the whole rest is the authority:
        // "//cdn.example" leaves an empty path.
        parts.Authority = std::string(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    parts.Path = std::string(text);
    return parts;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string input) {
    std::string output;
    // Each round moves one segment to the output or drops a dot segment. For "/a/b/../c" the
    // output grows to "/a/b", then "/../c" cuts it back to "/a" and leaves "/c", giving "/a/c". A
    // ".." with nothing left to remove is simply dropped.
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.erase(0, 3);
        } else if (input.starts_with("./")) {
            input.erase(0, 2);
        } else if (input.starts_with("/./")) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            std::size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // The leading slash belongs to the segment, so the search starts after it. Found at 0,
            // it would erase nothing and the loop would never end.
            std::size_t start = input[0] == '/' ? 1 : 0;
            std::size_t next = input.find('/', start);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string Merge(const UriParts& base, const std::string& path) {
    if (base.Authority && base.Path.empty()) return "/" + path;
    std::size_t last = base.Path.rfind('/');
    if (last == std::string::npos) return path;
    return base.Path.substr(0, last + 1) + path;
}

std::string Recompose(const UriParts& parts) {
    std::string out;
    if (parts.Scheme) out += *parts.Scheme + ":";
    if (parts.Authority) out += "//" + *parts.Authority;
    out += parts.Path;
    if (parts.Query) out += "?" + *parts.Query;
    if (parts.Fragment) out += "#" + *parts.Fragment;
    return out;
}

} // namespace

std::optional<std::string> ResolveReference(std::string_view baseText, std::string_view reference) {
    UriParts base = Split(baseText);
    if (!base.Scheme) return std::nullopt;
    base.Fragment.reset();
    UriParts ref = Split(reference);
    UriParts target;
    if (ref.Scheme) {
        target.Scheme = ref.Scheme;
        target.Authority = ref.Authority;
        target.Path = RemoveDotSegments(ref.Path);
        target.Query = ref.Query;
    } else {
        if (ref.Authority) {
            target.Authority = ref.Authority;
            target.Path = RemoveDotSegments(ref.Path);
            target.Query = ref.Query;
        } else {
            if (ref.Path.empty()) {
                target.Path = base.Path;
                // A reference of "" or "#x" keeps the query of the base, while "?v=2" replaces it.
                target.Query = ref.Query ? ref.Query : base.Query;
            } else {
                target.Path = ref.Path[0] == '/' ? RemoveDotSegments(ref.Path) : RemoveDotSegments(Merge(base, ref.Path));
                target.Query = ref.Query;
            }
            target.Authority = base.Authority;
        }
        target.Scheme = base.Scheme;
    }
    target.Fragment = ref.Fragment;
    return Recompose(target);
}

std::optional<std::string> BuildContentAddress(std::string_view base, std::string_view subPath,
                                               std::string_view path) {
    std::optional<std::string> release = ResolveReference(base, subPath);
    if (!release) {
        Log::Warning("[ServerDataManager] not an absolute address: " + std::string(base));
        return std::nullopt;
    }
    // The release address has a scheme by now, so this call does not return none. An absolute path
    // replaces the release address altogether.
    return ResolveReference(*release, path);
}

std::string FormatPath(std::string_view format, std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        if (format.substr(i, 3) == "{0}") {
            out += value;
            // Steps over the placeholder in the format only; a "{0}" inside the value is copied
            // and not replaced again.
            i += 3;
        } else {
            out += format[i++];
        }
    }
    return out;
}

} // namespace pg::content
