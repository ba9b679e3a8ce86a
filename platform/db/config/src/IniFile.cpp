/*
 * Parses INI text line by line into an ordered list of sections, each an ordered list of key and
 * value pairs. Lookups walk these lists in order with a case-insensitive compare, so with
 * duplicates the first match wins. load reads the whole file in binary mode and hands the text to
 * parse.
 */
#include "plusitem/db/IniFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace plusitem::db {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    // Bytes are upper-cased one at a time, so only single-byte letters fold; strings of different
    // lengths never match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& s) {
    // Every byte at or below a space, tabs and control characters included, is blank: "  a b\t"
    // gives "a b", and a string of blanks only gives an empty one.
    const auto blank = [](unsigned char c) { return c <= ' '; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return b < e ? std::string(b, e) : std::string();
}

std::optional<IniFile> IniFile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    std::istringstream in(text);
    std::string line;
    Lines* current = nullptr;
    while (std::getline(in, line)) {
        // For CRLF files the carriage return is dropped, so that it does not end up in a value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string t = trimmed(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') {
            continue;
        }
        if (t.front() == '[' && t.back() == ']') {
            // A repeated header adds a second section of the same name; section() and value() only
            // ever see the first.
            ini.sections_.emplace_back(trimmed(t.substr(1, t.size() - 2)), Lines{});
            current = &ini.sections_.back().second;
            continue;
        }
        // The '=' is looked up in the untrimmed line, so the value keeps its blanks: "key = v "
        // gives key "key" and value " v ".
        const auto eq = line.find('=');
        if (current == nullptr || eq == std::string::npos) {
            continue;  // a line outside any section, or without '=', carries nothing
        }
        current->emplace_back(trimmed(line.substr(0, eq)), line.substr(eq + 1));
    }
    return ini;
}

bool IniFile::hasSection(const std::string& section) const {
    return std::any_of(sections_.begin(), sections_.end(),
                       [&](const auto& s) { return equalsIgnoreCase(s.first, section); });
}

IniFile::Lines IniFile::section(const std::string& section) const {
    for (const auto& s : sections_) {
        if (equalsIgnoreCase(s.first, section)) {
            // The lines are returned by value, so the caller's copy does not follow this object.
            return s.second;
        }
    }
    return {};
}

std::string IniFile::value(const std::string& section, const std::string& key) const {
    for (const auto& [k, v] : this->section(section)) {
        if (equalsIgnoreCase(k, key)) {
            return v;
        }
    }
    return {};
}

}  // namespace plusitem::db
