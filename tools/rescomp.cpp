// rescomp: turns files into a C++ source that registers them in the process resource table
// before main runs.
//
//   rescomp -o out.cpp [--anchor FUNCTION] NAME TYPE FILE [NAME TYPE FILE ...]
//
// A linker takes an object out of a static library only when something refers to it, so a table
// compiled into a static library would be lost: --anchor also defines `void FUNCTION()`, which
// the library's module that loads the resources calls to pull the table in with it.
//
// A NAME or TYPE of decimal digits (or "#digits") is a numeric id; the standard type names
// (RCDATA, BITMAP, ICON, ...) become their numeric ids, as a resource script would have them.
// Data goes out as string literals of octal escapes, which compilers read far faster than
// brace lists of numbers.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
struct Entry {
    std::string Name, Type, File;
};

const struct {
    const char* Name;
    int Id;
} kStandardTypes[] = {
    {"CURSOR", 1},      {"BITMAP", 2},       {"ICON", 3},         {"MENU", 4},
    {"DIALOG", 5},      {"STRING", 6},       {"FONTDIR", 7},      {"FONT", 8},
    {"ACCELERATOR", 9}, {"RCDATA", 10},      {"MESSAGETABLE", 11}, {"GROUP_CURSOR", 12},
    {"GROUP_ICON", 14}, {"VERSION", 16},     {"HTML", 23},        {"MANIFEST", 24},
};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// A numeric id for "123", "#123" or a standard type name; -1 for a string name.
int NumericId(const std::string& s, bool isType) {
    std::string digits = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos) {
        long v = std::stol(digits);
        if (v <= 0xFFFF) return int(v);
    }
    if (isType) {
        std::string u = Upper(s);
        if (u.rfind("RT_", 0) == 0) u = u.substr(3);
        for (const auto& t : kStandardTypes)
            if (u == t.Name) return t.Id;
    }
    return -1;
}

// UTF-8 to UTF-16 code units (malformed bytes pass through as Latin-1).
std::vector<unsigned> Utf16(const std::string& s) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        unsigned cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) len = 4, cp = c & 0x07;
        else if (c >= 0xE0) len = 3, cp = c & 0x0F;
        else if (c >= 0xC0) len = 2, cp = c & 0x1F;
        if (len > 1 && i + len <= s.size()) {
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        } else {
            len = 1;
            cp = c;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(0xD800 + (cp >> 10));
            out.push_back(0xDC00 + (cp & 0x3FF));
        } else {
            out.push_back(cp);
        }
        i += len;
    }
    return out;
}

std::string NameExpr(const std::string& s, bool isType, std::ostream& decls, const std::string& var) {
    int id = NumericId(s, isType);
    if (id >= 0) return "MAKEINTRESOURCE(" + std::to_string(id) + ")";
    decls << "const char16_t " << var << "[] = {";
    for (unsigned u : Utf16(s)) decls << u << ", ";
    decls << "0};\n";
    return var;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool ReadFile(const std::string& path, std::string& data) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    data = ss.str();
    return true;
}

void WriteData(std::ostream& out, const std::string& data) {
    std::size_t col = 0;
    out << "\"";
    for (unsigned char c : data) {
        if (col >= 120) {
            out << "\"\n    \"";
            col = 0;
        }
        // Plain characters stay readable; everything else is a three-digit octal escape, which
        // never swallows the character after it.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out << char(c);
            ++col;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out << buf;
            col += 4;
        }
    }
    out << "\"";
}
} // namespace

int main(int argc, char** argv) {
    std::string output, anchor;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (std::strcmp(argv[i], "--anchor") == 0 && i + 1 < argc) anchor = argv[++i];
        else rest.push_back(argv[i]);
    }
    if (output.empty() || rest.empty() || rest.size() % 3 != 0) {
        std::cerr << "usage: rescomp -o out.cpp [--anchor FUNCTION] NAME TYPE FILE [NAME TYPE FILE ...]\n";
        return 2;
    }
    if (!anchor.empty() && !IsIdentifier(anchor)) {
        std::cerr << "rescomp: anchor '" << anchor << "' is not a C++ identifier\n";
        return 2;
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < rest.size(); i += 3) entries.push_back({rest[i], rest[i + 1], rest[i + 2]});

    std::ostringstream decls, table;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::string data;
        if (!ReadFile(e.File, data)) {
            std::cerr << "rescomp: cannot read " << e.File << "\n";
            return 1;
        }
        std::string n = std::to_string(i);
        std::string name = NameExpr(e.Name, false, decls, "kName" + n);
        std::string type = NameExpr(e.Type, true, decls, "kType" + n);
        decls << "// " << e.Name << " " << e.Type << ": " << e.File << "\n";
        decls << "alignas(16) const char kData" << n << "[] =\n    ";
        WriteData(decls, data);
        decls << ";\n\n";
        table << "    {" << name << ", " << type << ", kData" << n << ", " << data.size() << "},\n";
    }

    std::ostringstream src;
    src << "// Generated by rescomp; do not edit.\n"
        << "#include \"rtl/Resources.h\"\n\n"
        << "namespace {\n"
        << decls.str() << "const TResourceEntry kEntries[] = {\n"
        << table.str() << "};\n"
        << "const TResourceRegistrar kRegistrar(kEntries, sizeof kEntries / sizeof kEntries[0]);\n"
        << "} // namespace\n";
    if (!anchor.empty())
        src << "\n// Referred to by the module that loads these resources, so the table is linked with it.\n"
            << "void " << anchor << "() {}\n";

    // Leave an unchanged output alone so that nothing recompiles needlessly.
    std::string old;
    if (ReadFile(output, old) && old == src.str()) return 0;
    std::ofstream out(output, std::ios::binary);
    out << src.str();
    if (!out) {
        std::cerr << "rescomp: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
